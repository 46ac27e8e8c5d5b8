// The line rules: one table of cases per rule (what must go, exactly what is left of it, and the look-alikes that
// must stay), each held against the rules run without their pre-checks, and a property test that the anchor scan
// never hides a line from a rule.
#include "PlainRules.h"
#include "Report/Redaction.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

struct Case {
    const char* input;
    const char* expected; // nullptr: the line stays as it is
};

using TestSupport::u8;

void expectTable(const char* rule, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const QString input = u8(c.input);
        const QString expected = c.expected ? u8(c.expected) : input;
        EXPECT_EQ(Report::redact(input, {}), expected) << rule << ": " << c.input;
        // the quick checks never hide a line from a rule
        EXPECT_EQ(PlainRules::apply(input), expected) << rule << " (plain): " << c.input;
    }
}

TEST(LineRules, OptionWithAPasswordTokenOrSecret) {
    expectTable("option", {
                              {"bash install.sh docker --admin-password hunter22 --yes",
                               "bash install.sh docker --admin-password [redacted] --yes"},
                              {"--admin-password=hunter22", "--admin-password=[redacted]"},
                              {"RUN --ADMIN-PASSWORD Hunter22", "RUN --ADMIN-PASSWORD [redacted]"},
                              {"x --adminpassword s3cr3t", "x --adminpassword [redacted]"},
                              {"curl --token=abc123 -X POST", "curl --token=[redacted] -X POST"},
                              {"tool -Secret xyz", "tool -Secret [redacted]"},
                              {"args '-password xyz' end", "args '-password [redacted] end"},
                              {"args \"--token abc\" end", "args \"--token [redacted] end"},
                              {"--token a --token b", "--token [redacted] --token [redacted]"},
                              // stays
                              {"x--password y", nullptr},     // glued to a word: not an option
                              {"--password\tvalue", nullptr}, // a tab is not an option separator
                          });
}

TEST(LineRules, KeyEqualsValue) {
    expectTable("key = value", {
                                   {"ORVANTIC_ADMIN_PASSWORD=s3cret!", "ORVANTIC_ADMIN_PASSWORD=[redacted]"},
                                   {"Password: hunter2 more", "Password: [redacted] more"},
                                   {"ORVANTIC_SETUP_CODE=ABCD-EFGH-JKMN", "ORVANTIC_SETUP_CODE=[redacted]"},
                                   {"parola = gizli123", "parola = [redacted]"},
                                   {"Şifre: gizli", "Şifre: [redacted]"},
                                   {"yeni_şifre=abc def", "yeni_şifre=[redacted] def"},
                                   {"db_api_key:\tk-123 tail", "db_api_key:\t[redacted] tail"},
                                   {"LICENSE_KEY=abc PRIVATE_KEY=def", "LICENSE_KEY=[redacted] PRIVATE_KEY=[redacted]"},
                                   {"passwd=x apikey : y", "passwd=[redacted] apikey : [redacted]"},
                                   {"client_secret=abc", "client_secret=[redacted]"},
                                   // stays
                                   {"tokens are fine here", nullptr},
                                   {"12:34:56 started", nullptr},
                               });
}

TEST(LineRules, ProductTokens) {
    expectTable("product token",
                {
                    {"using ovotlp_AbC123.x~y+z/w=-q end", "using ovotlp_[redacted] end"},
                    {"ovtower_x ovrun_y ovhook_z", "ovtower_[redacted] ovrun_[redacted] ovhook_[redacted]"},
                    // stays
                    {"OVRUN_x ovfoo_bar ovrun_", nullptr},
                });
}

TEST(LineRules, SignedProductTokens) {
    expectTable("signed token", {
                                    {"sig OVR1.abc-DEF_1.xyz_9 ok", "sig OVR1.[redacted] ok"},
                                    // stays
                                    {"OVR1.onlytwo parts", nullptr},
                                });
}

TEST(LineRules, BearerAndBasicValues) {
    expectTable("authorisation value",
                {
                    {"Authorization: Bearer eyJhbGciOi.J9+/=", "Authorization: Bearer [redacted]"},
                    {"Basic\tdXNlcjpwYXNz", "Basic [redacted]"},
                    // stays
                    {"Bearer", nullptr},
                });
}

TEST(LineRules, UrlPassword) {
    expectTable("URL password", {
                                    {"cloning https://user:pa55@git.example.com/x",
                                     "cloning https://user:[redacted]@git.example.com/x"},
                                    // stays
                                    {"https://user@git.example.com/x", nullptr},
                                });
}

TEST(LineRules, SetupCodes) {
    expectTable("setup code", {
                                  {"ABCD-EFGH-JKMN", "[redacted]"},
                                  {"your code (ABCD-EFGH-JKMN) here", "your code ([redacted]) here"},
                                  {"Setup code: 2345-6789-WXYZ", "Setup code: [redacted]"},
                                  {"ABCD-EFGH-JKMN ABCD-EFGH-JKMP", "[redacted] [redacted]"},
                                  {"ABCD-EFGH-JKMN-ABCD-EFGH-JKMP", "[redacted]-[redacted]"},
                                  // stays
                                  {"XABCD-EFGH-JKMN", nullptr},
                                  {"ABCD-EFGH-JKMN9", nullptr},
                                  {"code ABCD-EFGH-JKMO", nullptr},
                                  {"code ABCI-EFGH-JKMN", nullptr},
                                  {"code ABCD-EF1H-JKMN", nullptr},
                                  {"code abcd-efgh-jkmn", nullptr},
                                  {"2024-01-02 10:11:12 pulling", nullptr},
                              });
}

TEST(LineRules, SeveralKindsOnOneLine) {
    expectTable("several", {
                               {"--token t1 https://a:b@h Bearer x ABCD-EFGH-JKMN",
                                "--token [redacted] https://a:[redacted]@h Bearer [redacted] [redacted]"},
                           });
}

TEST(LineRules, QuotedValueAfterAKey) {
    expectTable("quoted value", {
                                    {R"({"password": "hunter 2"})", R"({"password": "[redacted]"})"},
                                    {R"({"adminPassword":"s3cr3t"})", R"({"adminPassword":"[redacted]"})"},
                                    {R"({"token" : "a \"quoted\" b", "x": 1})", R"({"token" : "[redacted]", "x": 1})"},
                                    {R"('password' => 'my pass')", R"('password' => '[redacted]')"},
                                    // key = value takes the ">" of "=>" for the value; the quoted value goes too
                                    {R"(:api_key => "k 1")", R"(:api_key =[redacted] "[redacted]")"},
                                    {R"(password: "my secret pass")", "password: [redacted]"},
                                    {R"(db_password = 'two words')", "db_password = [redacted]"},
                                    {R"(<user name="x" password="p w"/>)", R"(<user name="x" password=[redacted]/>)"},
                                    {R"(<user name="x" api-key="p w"/>)", R"(<user name="x" api-key="[redacted]"/>)"},
                                    {R"(Parolanız: "gizli değer")", R"(Parolanız: "[redacted]")"},
                                    {R"({"şifre": "çok gizli"})", R"({"şifre": "[redacted]"})"},
                                    {R"(password: "cut off at the end)", "password: [redacted]"},
                                    // stays
                                    {R"({"password": ""})", nullptr},
                                    {R"({"user": "admin", "email": "a@example.com"})", nullptr},
                                    {R"("passwordPolicy" is "strict")", nullptr},
                                    {R"({"message": "the password is stored in the keychain"})", nullptr},
                                });
}

TEST(LineRules, UnquotedValueAfterAKey) {
    expectTable("unquoted value", {
                                      {"X-API-Key: abc123", "X-API-Key: [redacted]"},
                                      {"api-key=abc123 next", "api-key=[redacted] next"},
                                      {"private key: MIIEabc", "private key: [redacted]"},
                                      {"PrivateKey=MIIEabc", "PrivateKey=[redacted]"},
                                      {"aws_access_key_id=AKIAIOSFODNN7EXAMPLE", "aws_access_key_id=[redacted]"},
                                      {"Server=db;Uid=sa;Pwd=s3cret;", "Server=db;Uid=sa;Pwd=[redacted]"},
                                      {"token: Bearer abc.def", "token: [redacted]"},
                                      {R"({"pin_token": 123456, "x": 2})", R"({"pin_token": [redacted], "x": 2})"},
                                      {"Parolanız: gizli123", "Parolanız: [redacted]"},
                                      {"Yönetici parolası: gizli123 tamam", "Yönetici parolası: [redacted] tamam"},
                                      {"ŞİFRE: gizli", "ŞİFRE: [redacted]"},
                                      {"Şifreniz: gizli", "Şifreniz: [redacted]"},
                                      {"Sifre: gizli", "Sifre: [redacted]"},
                                      {"şıfre=gizli", "şıfre=[redacted]"},
                                      {"PRİVATE_KEY=abc", "PRİVATE_KEY=[redacted]"},
                                      {"AP\u0130_KEY=abc", "AP\u0130_KEY=[redacted]"},
                                      {"PAẞWORD: hunter2", "PAẞWORD: [redacted]"},
                                      {"Paßwort: hunter2", "Paßwort: [redacted]"},
                                      {"paſſword=x1", "paſſword=[redacted]"},
                                      {"api_\u212Aey=x1", "api_\u212Aey=[redacted]"},
                                      {"db-password\u00A0=\u00A0x1", "db-password\u00A0=\u00A0[redacted]"},
                                      // stays
                                      {"PWD=/home/user/orvantic", nullptr},
                                      {"OLDPWD=~/src", nullptr},
                                      {R"({"passwordRequired": true, "tokenExpired": false, "apiKey": null})", nullptr},
                                      {"the password is stored in the keychain", nullptr},
                                      {"Şifre doğru değil, tekrar deneyin", nullptr},
                                      {"Enter the administrator password:", nullptr},
                                      {"api_key =", nullptr},
                                      {"Docker API version: 1.43", nullptr},
                                      {"==> [3] Setting the admin password", nullptr},
                                      {"==> [3] Yönetici parolası ayarlanıyor", nullptr},
                                      {"token refresh: attempt 2", nullptr},
                                      {"X-API-Key: none", nullptr},
                                      {"secret-scanning: on", nullptr},
                                  });
}

TEST(LineRules, XmlElement) {
    expectTable("XML element", {
                                   {"<password>hunter 2</password>", "<password>[redacted]</password>"},
                                   {"<db:adminPassword type=\"x\">p</db:adminPassword>",
                                    "<db:adminPassword type=\"x\">[redacted]</db:adminPassword>"},
                                   {"<apiKey><![CDATA[a<b]]></apiKey>", "<apiKey><![CDATA[[redacted]]]></apiKey>"},
                                   {"<parola>gizli</parola>", "<parola>[redacted]</parola>"},
                                   // stays
                                   {"<password/>", nullptr},
                                   {"<password></password>", nullptr},
                                   {"<user>admin</user>", nullptr},
                               });
}

TEST(LineRules, OptionsOnACommandLine) {
    expectTable("option", {
                              {"install --db-password hunter2 --yes", "install --db-password [redacted] --yes"},
                              {"x --registry-token=abc", "x --registry-token=[redacted]"},
                              {"x --client-secret abc", "x --client-secret [redacted]"},
                              {"x --api-key abc", "x --api-key [redacted]"},
                              {"run(--password hunter2)", "run(--password [redacted])"},
                              {"a,--token=abc", "a,--token=[redacted]"},
                              {"x --admin-password \"two words\" --yes", "x --admin-password [redacted] --yes"},
                              {"x --db-password 'two words'", "x --db-password '[redacted]'"},
                              {"x --password\u00A0hunter2", "x --password\u00A0[redacted]"},
                              {"x --db-pass hunter2", "x --db-pass [redacted]"},
                              {"x ---password hunter2", "x ---password [redacted]"}, // three dashes: still an option
                              {"x --secret-scanning=abc123", "x --secret-scanning=[redacted]"},
                              {"x --yönetici-şifre gizli", nullptr}, // the key word must end the option
                              // stays
                              {"x--password y", nullptr},
                              {"--password\tvalue", nullptr},
                              {"x --password-file /run/secrets/pw", nullptr},
                              {"x --token-ttl 3600", nullptr},
                              {"x --bypass y", nullptr},
                              {"usage: install.sh --admin-password", nullptr},
                              // a name that merely holds "secret", with a plain word as its value
                              {"git push --secret-scanning=off", nullptr},
                              {"x --secret-scanning=disabled --secret-rotation=true", nullptr},
                          });
}

TEST(LineRules, OptionAndValueInAList) {
    expectTable("option in a list", {
                                        {"['bash', 'install.sh', '--admin-password', 'hunter 2', '--yes']",
                                         "['bash', 'install.sh', '--admin-password', '[redacted]', '--yes']"},
                                        {R"(["--db-password", "x1"])", R"(["--db-password", "[redacted]"])"},
                                        {R"(exec "--token" "abc def")", R"(exec "--token" "[redacted]")"},
                                        {"[b'--password', b'x1']", "[b'--password', [redacted]]"},
                                        // stays
                                        {"['--admin-password']", nullptr},
                                        {"['--yes', 'install']", nullptr},
                                    });
}

TEST(LineRules, DashPOfPasswordTakingCommands) {
    expectTable("-p", {
                          {"mysql -u root -phunter2 orvantic", "mysql -u root -p[redacted] orvantic"},
                          {"mysql -h db -u root -p hunter2", "mysql -h db -u root -p [redacted]"},
                          {"mysqldump -uroot -p'two words' db", "mysqldump -uroot -p'[redacted]' db"},
                          {"docker login -u me -p s3cret registry.example.com",
                           "docker login -u me -p [redacted] registry.example.com"},
                          {"sshpass -p hunter2 ssh host", "sshpass -p [redacted] ssh host"},
                          {"MARİADB -p x1", "MARİADB -p [redacted]"},
                          // stays
                          {"psql -h db -p 5432 -U admin", nullptr},
                          {"mysql -h db -P 3306 -u root", nullptr},
                          {"mysql -u root -p -e 'select 1'", nullptr},
                          {"docker run -p 8080:80 nginx", nullptr},
                          {"docker login -u me --password-stdin", nullptr},
                          {"ls -p /tmp; mysql -u x", nullptr},
                      });
}

TEST(LineRules, AuthorizationInAnyCase) {
    expectTable("authorization", {
                                     {"authorization: bearer abc", "authorization: bearer [redacted]"},
                                     {"Authorization: token ghp1234", "Authorization: token [redacted]"},
                                     {"AUTHORIZATION: Basic dXNlcg==", "AUTHORIZATION: Basic [redacted]"},
                                     {"Proxy-Authorization: Digest abc", "Proxy-Authorization: Digest [redacted]"},
                                     {"-H 'Authorization:xyz'", "-H 'Authorization:[redacted]'"},
                                     {"Authorization: Bearer eyJ0", "Authorization: Bearer [redacted]"},
                                     // stays
                                     {"authorization failed: invalid credentials", nullptr},
                                     {"Authorization:", nullptr},
                                 });
}

TEST(LineRules, BearerAndBasicInAnyCase) {
    expectTable("bearer", {
                              {"BEARER eyJhbGciOiJIUzI1NiJ9.x", "BEARER [redacted]"},
                              {"using bearer abcdefghijklmnopqrstuvwxyz", "using bearer [redacted]"},
                              {"basic dXNlcjpwYXNzd29yZA==", "basic [redacted]"},
                              // stays
                              {"the bearer token is refreshed", nullptr},
                              {"a basic install completed", nullptr},
                          });
}

TEST(LineRules, UrlCredentials) {
    expectTable(
        "URL",
        {
            {"redis://:hunter2@cache:6379/0", "redis://:[redacted]@cache:6379/0"},
            {"https://user:pa/ss@git.example.com/x", "https://user:[redacted]@git.example.com/x"},
            {"https://user:p@ss@git.example.com/x", "https://user:[redacted]@git.example.com/x"},
            {"https://ghp_16C7e42F292c6912E7710c838347Ae178B4a@github.com/o/r.git",
             "https://[redacted]@github.com/o/r.git"},
            {"git clone https://0123456789abcdef0123456789abcdef01234567@git.example.com/r",
             "git clone https://[redacted]@git.example.com/r"},
            {"https://admin:oQDMcxxnDkc9RO4U @registry.local", "https://admin:[redacted] @registry.local"},
            {"login https://ci:pw-12\t@registry.local:5000/v2", "login https://ci:[redacted]\t@registry.local:5000/v2"},
            {"git clone https://zoJfHWrLHtTEz3@git.example.com/team/repo.git",
             "git clone https://[redacted]@git.example.com/team/repo.git"},
            {"DATABASE_URL=admin:hunter2@db.example.com:5432/app",
             "DATABASE_URL=admin:[redacted]@db.example.com:5432/app"},
            {"connect postgres:postgres@localhost", "connect postgres:[redacted]@localhost"},
            // stays
            {"https://user@git.example.com/x", nullptr},
            {"ssh://git@github.com/orvantic/charts.git", nullptr},
            {"https://deploy-bot@git.example.com/x", nullptr},
            {"http://localhost:8080/api/users/me@example.com", nullptr},
            {"https://registry.example.com/v2/", nullptr},
            {"git@github.com:orvantic/charts.git", nullptr},
            {"mail admin@example.com", nullptr},
            {"nginx:1.25@sha256:0123456789abcdef0123456789abcdef", nullptr},
            {"pulled orvantic/web:1.3.0@sha256:abcdef0123", nullptr},
            // a space before the @: a port is not a password, a mention is not a host
            {"http://localhost:8080 @admin", nullptr},
            {"see https://example.com/a:b @team", nullptr},
            {"https://host: @registry.local", nullptr},
            // user names that are not tokens: no digit, or one case only, or too short
            {"https://user.name@git.example.com/x", nullptr},
            {"https://JohnSmithDev@git.example.com/x", nullptr},
            {"https://ci-runner-2024@git.example.com/x", nullptr},
            {"https://Ab3defghijk@git.example.com/x", nullptr},
        });
}

TEST(LineRules, PrivateKeyOnOneLine) {
    expectTable("key on one line",
                {
                    {R"({"private_key": "-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END PRIVATE KEY-----\n"})",
                     R"({"private_key": "[redacted]"})"},
                    {R"(key="-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----")",
                     R"(key="-----BEGIN RSA PRIVATE KEY-----[redacted]-----END RSA PRIVATE KEY-----")"},
                    // stays
                    {R"(cert="-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----")", nullptr},
                    {"-----BEGIN OPENSSH PRIVATE KEY-----", nullptr},
                });
}

TEST(LineRules, SetupCodesInOtherShapes) {
    expectTable("setup code",
                {
                    {"kurulum kodu: U67RREHPDYV4", "kurulum kodu: [redacted]"},
                    {"Setup code MRFS_MWAP_93G5 (keep it)", "Setup code [redacted] (keep it)"},
                    {"Kurulum kodunuz (setup code): 2ZN7 FT9A DBD8", "Kurulum kodunuz (setup code): [redacted]"},
                    {"your code is ghgq-6ht3-k7se.", "your code is [redacted]."},
                    {"KOD=U67RREHPDYV4", "KOD=[redacted]"},
                    {"code: \x1B[1mABCD-EFGH-JKMN\x1B[0m", "code: \x1B[1m[redacted]\x1B[0m"},
                    {"Kodunuz \x1B[1mABCD EFGH JKMN\x1B[0m", "Kodunuz \x1B[1m[redacted]\x1B[0m"},
                    {"\x1B[32mQRST-2345-WXYZ\x1B[0m", "\x1B[32m[redacted]\x1B[0m"},
                    // a remark in parentheses between the name and the code
                    {"setup code (typed): ghgq-6ht3-k7se", "setup code (typed): [redacted]"},
                    {"Kurulum kodu (yazdığınız): ghgq 6ht3 k7se", "Kurulum kodu (yazdığınız): [redacted]"},
                    // stays
                    {"exit code 0", nullptr},
                    {"error code OV-1.3.0-L1191", nullptr},
                    {"code version 1.3.0", nullptr},
                    {"kod: 3f4e5d6c7b8a", nullptr},
                    {"code 3f4e5d6c7b8a9f0e1d2c", nullptr},
                    {"code ABCD-EFGH-JKMO", nullptr},
                    {"code abcd-efgh-jkmn", nullptr},
                    {"code ABCDEFGHJKMN9", nullptr},
                    {"Kod hatalı: ABCD EFGH", nullptr},
                    {"\x1B[1mABCD-EFGH-JKMO\x1B[0m", nullptr},
                    {"code: 12 MB", nullptr},
                    {"exit code (signal): 137", nullptr},
                    {"code (see the log) abcd-efgh-jkmn", nullptr},
                });
}

TEST(LineRules, ProductTokensInOtherSpellings) {
    expectTable("product token", {
                                     {"export OVRUN_AbC123xyz789QwE", "export OVRUN_[redacted]"},
                                     {"token ovrun--x9Fk2LmQ8pZ", "token ovrun--[redacted]"},
                                     {"OVTOWER_9f8e7d6c5b4a ok", "OVTOWER_[redacted] ok"},
                                     {"hook OvHook-q1w2e3r4t5", "hook OvHook-[redacted]"},
                                     {"ovotlp-AbCdEf0123456789.xyz== sent", "ovotlp-[redacted] sent"},
                                     // stays
                                     {"OVRUN_LOG_LEVEL2=debug", nullptr},
                                     {"OVTOWER_PORT=4318", nullptr},
                                     {"container ovrun-controller-2 started", nullptr},
                                     {"ovhook-url https://hooks.example", nullptr},
                                     {"OVRUN_TIMEOUT_SECONDS=30", nullptr},
                                     {"removing ovtower-agent-12", nullptr},
                                 });
}

TEST(LineRules, SignedTokensWithTwoParts) {
    expectTable("signed token", {
                                    {"sig OVR1.eyJzdWIiOiJydW5uZXIifQ ok", "sig OVR1.[redacted] ok"},
                                    {"OVR1.c2lnbmF0dXJl", "OVR1.[redacted]"},
                                    {"OVR1.AbCdEfGhIjKlMnOpQr", "OVR1.[redacted]"},
                                    // stays
                                    {"OVR1.onlytwo parts", nullptr},
                                    {"format OVR1.x", nullptr},
                                    {"XOVR1.abcdef123456", nullptr},
                                });
}

TEST(LineRules, SecretGivenInASentence) {
    expectTable("sentence", {
                                {"The admin password is Hunter2024.", "The admin password is [redacted]."},
                                {"password was: Xk9mPq2w", "password was: [redacted]"},
                                {"Parola olarak G1zliDeger kullanıldı", "Parola olarak [redacted] kullanıldı"},
                                {"your token is now eyJhbGciOiJIUzI1NiJ9", "your token is now [redacted]"},
                                {"the password is \"P@ss-word\"", "the password is \"[redacted]\""},
                                {"secret is oQDMcxxnDkc", "secret is [redacted]"},
                                {"şifre şu: abc12345!", "şifre şu: [redacted]!"},
                                // stays
                                {"the password is stored in the keychain", nullptr},
                                {"password is too short", nullptr},
                                {"Password is Required", nullptr},
                                {"the password is set to expire in 90 days", nullptr},
                                {"password is at least 8 characters", nullptr},
                                {"the token was refreshed", nullptr},
                                {"secret is mounted at /run/secrets/db", nullptr},
                                {"the secret is /run/secrets/db2", nullptr},
                                {"password is incorrect!", nullptr},
                            });
}

// Ordinary install output that no rule may change.
TEST(LineRules, OrdinaryOutputStays) {
    expectTable("ordinary", {
                                {"Server Version: 24.0.7  Total Memory: 7.6GiB  CPUs: 8", nullptr},
                                {"Digest: sha256:4c1e6b3d2a9f8e7d6c5b4a3928170f6e5d4c3b2a19080706", nullptr},
                                {"3f4e5d6c7b8a: Pull complete", nullptr},
                                {" ✔ Container orvantic-web-1  Started", nullptr},
                                {"Docker Root Dir: /var/lib/docker", nullptr},
                                {"copied /Users/ada/Library/Application Support/Orvantic/.env", nullptr},
                                {"report sent to support@orvantic.example", nullptr},
                                {"open https://orvantic.example/docs/install?lang=tr#ports", nullptr},
                                {"the password is stored in the keychain", nullptr},
                                {"parola anahtar zincirinde saklanıyor", nullptr},
                                {"ORVANTIC_ADMIN_PASSWORD", nullptr},
                                {"==> [4] Görüntüler indiriliyor", nullptr},
                                {"==> [5] Pulling images", nullptr},
                                {"took 12.5 s, 1024 MB, 99%", nullptr},
                                {"2024-06-01T10:11:12.123Z INFO [web] started id=3fa2", nullptr},
                            });
}

// ---- Quick checks -------------------------------------------------------------------------------------------------

// Lines glued from pieces close to the rules on keys, quoted values, XML, command lines, headers, URLs, keys on one
// line, setup codes and tokens; the anchor scan must never hide one of them from a rule.
TEST(LineRules, QuickChecksNeverSkipALineOfKeysUrlsOrCommandsARuleWouldChange) {
    const QStringList pieces = {
        u"\"password\""_s,
        u"paßwort"_s,
        u"PAẞWORD"_s,
        u"ŞİFRE"_s,
        u"Parolanız"_s,
        u"X-API-Key"_s,
        u"private key"_s,
        u"pwd"_s,
        u"PRİVATE_KEY"_s,
        u"access_key"_s,
        u"token"_s,
        u": "_s,
        u"="_s,
        u" => "_s,
        u"\""_s,
        u"'"_s,
        u" "_s,
        u"\u00A0"_s,
        u"value"_s,
        u"a b"_s,
        u"<password>"_s,
        u"</"_s,
        u"--db-password"_s,
        u"--pass"_s,
        u"("_s,
        u")"_s,
        u", "_s,
        u"mysql"_s,
        u"docker login"_s,
        u"-p"_s,
        u"-P"_s,
        u"authorization"_s,
        u"BEARER"_s,
        u"basic"_s,
        u"eyJ0eXAi.1234"_s,
        u"://"_s,
        u"user"_s,
        u":"_s,
        u"@"_s,
        u"host.example"_s,
        u"/"_s,
        u"sha256"_s,
        u"ghp_abc123"_s,
        u"-----BEGIN PRIVATE KEY-----"_s,
        u"\\n"_s,
        u"-----END "_s,
        u"9"_s,
        u"true"_s,
        u"off"_s,
        u"code"_s,
        u"Kurulum kodu"_s,
        u" is "_s,
        u"U67RREHPDYV4"_s,
        u"MRFS_MWAP_93G5"_s,
        u"ghgq-6ht3-k7se"_s,
        u"ABCD-EFGH-JKMN"_s,
        u"\x1B[1m"_s,
        u"OVRUN_"_s,
        u"ovtower--"_s,
        u"AbC123xyz789"_s,
        u"OVR1."_s,
        u"Hunter2024"_s,
        u"oQDMcxxnDkc9RO4U"_s,
        u" @"_s,
    };
    QRandomGenerator rng(20240602);
    int changed = 0;
    for (int i = 0; i < 20000; ++i) {
        QString line;
        for (int k = 1 + int(rng.bounded(10)); k > 0; --k)
            line += pieces[rng.bounded(int(pieces.size()))];
        const QString plain = PlainRules::apply(line);
        changed += plain != line;
        ASSERT_EQ(Report::redact(line, {}), plain) << line.toStdString();
    }
    EXPECT_GT(changed, 3000); // the generated lines do reach the rules
}

} // namespace

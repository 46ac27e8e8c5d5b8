/*
 * Checks how an install configuration is read from JSON and written back, and how the language and
 * action names convert. Two helpers serve the tests of reading: decode fixes the preferred
 * languages, so the machine's own language cannot change a result, and failureOf turns a decoding
 * error into its text. The round trip encodes a configuration and decodes it again to show that
 * nothing is lost on the way.
 */
#include "Config/InstallConfig.h"

#include <gtest/gtest.h>

namespace {

const QStringList english = {QStringLiteral("en-GB")};

// Without a uiLang in the JSON the language comes from langs, so the default list makes such input
// decode to English.
InstallConfig decode(const char* json, const QStringList& langs = english) {
    return InstallConfig::decode(QByteArray(json), langs);
}

// The key and reason of the decoding failure, or empty when it decodes.
QString failureOf(const char* json) {
    try {
        decode(json);
        return {};
    } catch (const InstallConfig::DecodeError& e) {
        return e.description();
    }
}

} // namespace

// A folder with and without a trailing slash must give the same result, and the root must not give
// //orvantic.
TEST(InstallConfig, DefaultDirJoinsOnce) {
    EXPECT_EQ(InstallConfig::defaultDir(QStringLiteral("/Users/ada")), QStringLiteral("/Users/ada/orvantic"));
    EXPECT_EQ(InstallConfig::defaultDir(QStringLiteral("/Users/ada/")), QStringLiteral("/Users/ada/orvantic"));
    EXPECT_EQ(InstallConfig::defaultDir(QStringLiteral("/")), QStringLiteral("/orvantic"));
}

TEST(InstallConfig, OnlyDirDecodesToTheDefaults) {
    EXPECT_EQ(decode(R"({"dir":"/tmp/x"})"), InstallConfig(QStringLiteral("/tmp/x"), Lang::en));
}

// These keys set to null count as left out. The required dir is different: a null there is an
// error, as the table of failures below shows.
TEST(InstallConfig, NullMeansDefault) {
    const InstallConfig c =
        decode(R"({"dir":"/d","port":null,"tower":null,"demo":null,"keepData":null,"version":null,"uiLang":null})");
    EXPECT_EQ(c, InstallConfig(QStringLiteral("/d"), Lang::en));
}

// Region and case are ignored, so tr-TR and TR both give Turkish; de-DE or an empty list falls
// back to English.
TEST(InstallConfig, UiLangDefaultsToTheSystemLanguageAtDecoding) {
    const struct {
        QStringList preferred;
        Lang expected;
    } cases[] = {{{QStringLiteral("tr-TR")}, Lang::tr},
                 {{QStringLiteral("TR")}, Lang::tr},
                 {{QStringLiteral("en-GB")}, Lang::en},
                 {{QStringLiteral("de-DE")}, Lang::en},
                 {{}, Lang::en}};
    for (const auto& c : cases) {
        SCOPED_TRACE("preferred: " + c.preferred.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(decode(R"({"dir":"/d"})", c.preferred).uiLang, c.expected);
    }
}

TEST(InstallConfig, DecodesEveryKeyAndGivesEveryMissingOneItsDefault) {
    // The first row leaves all but dir and uiLang to their defaults. The second gives every other
    // key a value that differs from its default, so a key that is ignored shows up; its unknown
    // key must not make decoding fail.
    const struct {
        const char* name;
        const char* json;
        Action action;
        int port, grpcPort, runners;
        Lang uiLang;
        bool demo, tower;
        int towerPort;
        bool updater;
        QString adminEmail, adminPassword;
        bool hasAdmin, keepData;
        std::optional<QString> version, image, composeProject;
    } cases[] = {
        {"only the folder (and the language)", R"({"dir":"/d","uiLang":"tr"})", Action::install, 8470, 8471, 2,
         Lang::tr, true, false, 4318, false, QString(), QString(), false, true, std::nullopt, std::nullopt,
         std::nullopt},
        {"every key", R"({"dir":"/d","action":"uninstall","port":1,"grpcPort":2,"runners":3,
            "uiLang":"tr","demo":false,"tower":true,"towerPort":4,"updater":true,"adminEmail":"a@b.co",
            "adminPassword":"p","keepData":false,"version":"","image":"img:1","composeProject":"p1","unknown":[1]})",
         Action::uninstall, 1, 2, 3, Lang::tr, false, true, 4, true, QStringLiteral("a@b.co"), QStringLiteral("p"),
         true, false, QString() /* present but empty */, QStringLiteral("img:1"), QStringLiteral("p1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallConfig d = decode(c.json);
        EXPECT_EQ(d.dir, QStringLiteral("/d"));
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.port, c.port);
        EXPECT_EQ(d.grpcPort, c.grpcPort);
        EXPECT_EQ(d.runners, c.runners);
        EXPECT_EQ(d.uiLang, c.uiLang);
        EXPECT_EQ(d.demo, c.demo);
        EXPECT_EQ(d.tower, c.tower);
        EXPECT_EQ(d.towerPort, c.towerPort);
        EXPECT_EQ(d.updater, c.updater);
        EXPECT_EQ(d.adminEmail, c.adminEmail);
        EXPECT_EQ(d.adminPassword, c.adminPassword);
        EXPECT_EQ(d.hasAdmin(), c.hasAdmin);
        EXPECT_EQ(d.keepData, c.keepData);
        // A missing version is nullopt while an empty string is a value, so the two rows tell an
        // absent key from an empty one.
        EXPECT_EQ(d.version, c.version);
        EXPECT_EQ(d.image, c.image);
        EXPECT_EQ(d.composeProject, c.composeProject);
    }
}

TEST(InstallConfig, UninstallKeepsDataByDefault) {
    EXPECT_TRUE(decode(R"({"dir":"/d","action":"uninstall"})").keepData);
}

TEST(InstallConfig, DecodingErrorsNameTheFirstFailingKey) {
    // The folder is read first: a bad action without a dir still reports the missing dir. The
    // uiLang in the JSON must match exactly, unlike the system language, where TR is accepted.
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"action":"install"})", "key \"dir\": the key is required but missing"},
        {R"({"dir":null})", "key \"dir\": expected a string, found null"},
        {R"({"dir":5})", "key \"dir\": expected a string, found a number"},
        {R"({"action":"Bogus"})", "key \"dir\": the key is required but missing"},
        {R"({"dir":"/d","action":"Update"})",
         "key \"action\": \"Update\" is not one of install, update, repair, uninstall"},
        {R"({"dir":"/d","uiLang":"TR"})", "key \"uiLang\": \"TR\" is not one of tr, en"},
        {R"({"dir":"/d","port":"8470"})", "key \"port\": expected an integer, found a string"},
        {R"({"dir":"/d","port":8470.5})", "key \"port\": expected an integer, found a number"},
        {R"({"dir":"/d","demo":1})", "key \"demo\": expected a boolean, found a number"},
        {R"({"dir":"/d","version":1})", "key \"version\": expected a string, found a number"},
        // First failure in declaration order wins: action is read before port.
        {R"({"dir":"/d","port":"x","action":"x"})",
         "key \"action\": \"x\" is not one of install, update, repair, uninstall"},
        {"[]", "expected a JSON object at the top level, found an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(failureOf(c.json), QString::fromUtf8(c.expected)) << c.json;
    }
    // Only the start is compared, so the test does not depend on the wording that follows.
    EXPECT_TRUE(failureOf("{\"dir\":").startsWith(QStringLiteral("not valid JSON: ")));
}

TEST(InstallConfig, EncodingRoundTripsInDeclarationOrder) {
    InstallConfig c(QStringLiteral("/Users/ada/orvantic"), Lang::tr);
    c.action = Action::repair;
    c.adminEmail = QStringLiteral("ada@example.com");
    // Letters outside ASCII and quotation marks exercise the UTF-8 and the escaping; the
    // comparison after decoding fails if either is damaged.
    c.adminPassword = QStringLiteral("şifre \"quoted\"");
    // A null QString inside the optional still counts as present, so it is written as
    // "version":"", while the unset image leaves no key at all. The round trip still compares
    // equal, since to Qt a null and an empty string are the same.
    c.version = QString();
    c.composeProject = QStringLiteral("o1");
    const QByteArray json = c.encode();
    EXPECT_TRUE(json.startsWith(R"({"action":"repair","dir":"/Users/ada/orvantic","port":8470,)")) << json.data();
    EXPECT_TRUE(json.endsWith(R"("keepData":true,"version":"","composeProject":"o1"})")) << json.data();
    EXPECT_FALSE(json.contains("\"image\""));
    EXPECT_EQ(InstallConfig::decode(json, english), c);
}

TEST(Lang, PairsAndNames) {
    EXPECT_EQ(Lang(Lang::tr).t(QStringLiteral("Orvantic Kurulum"), QStringLiteral("Orvantic Installer")),
              QStringLiteral("Orvantic Kurulum"));
    EXPECT_EQ(Lang(Lang::en).t(QStringLiteral("Orvantic Kurulum"), QStringLiteral("Orvantic Installer")),
              QStringLiteral("Orvantic Installer"));
    EXPECT_EQ(Lang(Lang::tr).displayName(), QStringLiteral("Türkçe"));
    EXPECT_EQ(Lang(Lang::en).displayName(), QStringLiteral("English"));
    EXPECT_EQ(Lang::fromRawValue(QStringLiteral("tr")), Lang(Lang::tr));
    // Raw names are matched with case, so TR, and Install further down, give no value.
    EXPECT_FALSE(Lang::fromRawValue(QStringLiteral("TR")));
    for (Action::Value a : Action::allCases())
        EXPECT_EQ(Action::fromRawValue(Action(a).rawValue()), Action(a));
    EXPECT_FALSE(Action::fromRawValue(QStringLiteral("Install")));
}

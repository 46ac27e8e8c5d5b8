// The secrets that span lines: private-key blocks, YAML block scalars under a secret key, and the value on the line
// after a key that stands alone, as Report::redact leaves them.
#include "Report/Redaction.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::u8;

} // namespace

TEST(SecretBlocks, PrivateKeyBlocks) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"PEM",
         "before\n-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA1\nq2w3e4==\n-----END RSA PRIVATE KEY-----\nafter",
         "before\n-----BEGIN RSA PRIVATE KEY-----\n[redacted]\n[redacted]\n-----END RSA PRIVATE KEY-----\nafter"},
        {"OpenSSH, indented",
         "key: |\n  -----BEGIN OPENSSH PRIVATE KEY-----\n  b3BlbnNzaC1rZXk\n  -----END OPENSSH PRIVATE KEY-----\nx: 1",
         "key: |\n  -----BEGIN OPENSSH PRIVATE KEY-----\n  [redacted]\n  -----END OPENSSH PRIVATE KEY-----\nx: 1"},
        {"log prefix",
         "web-1  | -----BEGIN PRIVATE KEY-----\nweb-1  | MIIEvQIBADANBg\nweb-1  | -----END PRIVATE KEY-----",
         "web-1  | -----BEGIN PRIVATE KEY-----\nweb-1  | [redacted]\nweb-1  | -----END PRIVATE KEY-----"},
        {"encrypted with headers",
         "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,AB12\n\nMIIE\n"
         "-----END RSA PRIVATE KEY-----",
         "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,AB12\n\n[redacted]\n"
         "-----END RSA PRIVATE KEY-----"},
        {"time stamps",
         "10:00:01 -----BEGIN PRIVATE KEY-----\n10:00:01 MIIEvQIBADANBgkqhkiG9w0BAQEF\n10:00:02 Zm9v\n"
         "10:00:02 -----END PRIVATE KEY-----",
         "10:00:01 -----BEGIN PRIVATE KEY-----\n10:00:01 [redacted]\n10:00:02 [redacted]\n"
         "10:00:02 -----END PRIVATE KEY-----"},
        {"cut off before its end", "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBg\nabc\nERROR: copy failed",
         "-----BEGIN PRIVATE KEY-----\n[redacted]\n[redacted]\nERROR: copy failed"},
        {"only its end in the text", "MIIEvQIBADANBg\nQ2w3==\n-----END EC PRIVATE KEY-----\nnext step",
         "[redacted]\n[redacted]\n-----END EC PRIVATE KEY-----\nnext step"},
        {"PGP", "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBF\n=abcd\n-----END PGP PRIVATE KEY BLOCK-----",
         "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\n[redacted]\n[redacted]\n-----END PGP PRIVATE KEY BLOCK-----"},
        // stays
        {"certificate", "-----BEGIN CERTIFICATE-----\nMIIBkTCB+wIJAK\n-----END CERTIFICATE-----", nullptr},
        {"public key", "-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkq\n-----END PUBLIC KEY-----", nullptr},
    };
    for (const auto& c : cases) {
        const QString input = u8(c.input);
        EXPECT_EQ(Report::redact(input, {}), c.expected ? u8(c.expected) : input) << c.name;
    }
}

TEST(SecretBlocks, YamlBlockScalarUnderASecretKey) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"literal", "db:\n  password: |\n    line one\n\n    line two\n  user: admin",
         "db:\n  password: [redacted]\n    [redacted]\n\n    [redacted]\n  user: admin"},
        {"folded, chomped, quoted key", "\"apiKey\": >-\n  abc\n  def\nnext: 1",
         "\"apiKey\": >-\n  [redacted]\n  [redacted]\nnext: 1"},
        {"list item", "- parola: |2\n    gizli\n- ad: x", "- parola: [redacted]\n    [redacted]\n- ad: x"},
        {"Turkish key with a suffix", "Yönetici parolası: |\n  gizli\n", "Yönetici parolası: |\n  [redacted]\n"},
        // stays
        {"other key", "script: |\n  echo hello\nnext: 1", nullptr},
        {"not a block", "password: a|\nnext line", "password: [redacted]\nnext line"},
    };
    for (const auto& c : cases) {
        const QString input = u8(c.input);
        EXPECT_EQ(Report::redact(input, {}), c.expected ? u8(c.expected) : input) << c.name;
    }
}

TEST(SecretBlocks, ValueOnTheLineAfterALoneKey) {
    const struct {
        const char* name;
        const char* input;
        const char* expected;
    } cases[] = {
        {"password", "password:\n  hunter22\nnext", "password:\n  [redacted]\nnext"},
        {"parola, with a comment", "  parola:\n    gizli123 # eski\n", "  parola:\n    [redacted] # eski\n"},
        {"the rest of the line is redacted as a line", "- api_key:\n    k-123 and password=x",
         "- api_key:\n    [redacted] and password=[redacted]"},
        {"quoted key", "\"token\" :\n\tabc.def", "\"token\" :\n\t[redacted]"},
        // decorations (emoji, bullets, arrows) around the key and the value
        {"an emoji before the key", "🔑 password:\n   hunter22", "🔑 password:\n   [redacted]"},
        {"bullets on both lines", "• Password:\n  • hunter22", "• Password:\n  • [redacted]"},
        // (the pointer after the colon is taken for a value on the key's own line)
        {"a pointer after the colon, marks around the value", "  parola: 👇\n    ➜ gizli123 ✅",
         "  parola: [redacted]\n    ➜ [redacted] ✅"},
        {"emoji with a variation selector", "⚠️ api_key:\n  🔐 k-123", "⚠️ api_key:\n  🔐 [redacted]"},
        {"a decorated value not indented", "🔐 password:\n👉 hunter22", "🔐 password:\n👉 [redacted]"},
        // stays
        {"not indented", "password:\nhunter22", nullptr},
        {"a nested key", "password:\n  min_length: 8", nullptr},
        {"a blank line between", "password:\n\n  x", nullptr},
        {"a list", "password:\n  - a", nullptr},
        {"a prompt, not a key", "Enter the administrator password:\n  (typing is hidden)", nullptr},
        {"another key", "username:\n  admin", nullptr},
        {"decorated, a nested key", "• password:\n  • min_length: 8", nullptr},
        {"decorated, a list", "✅ password:\n  - a", nullptr},
        {"decorated, not indented", "🔑 password:\nhunter22", nullptr},
        {"decorated, less indented than the key", "  🔑 password:\n👉 hunter22", nullptr},
        {"decorated prompt", "• Enter the administrator password:\n  • (typing is hidden)", nullptr},
        {"decorated, another key", "🔑 username:\n  👉 admin", nullptr},
    };
    for (const auto& c : cases) {
        const QString input = u8(c.input);
        EXPECT_EQ(Report::redact(input, {}), c.expected ? u8(c.expected) : input) << c.name;
    }
}

TEST(SecretBlocks, BlocksOverManyLinesOfABigText) {
    // A big text made mostly of one key block: walking on from its BEGIN line and back from its END line covers
    // all of it.
    const QString body = QStringLiteral("MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj\n");
    const QString text = QStringLiteral("before\n-----BEGIN PRIVATE KEY-----\n") + body.repeated(160000) +
                         QStringLiteral("-----END PRIVATE KEY-----\nafter");
    const QString expected = QStringLiteral("before\n-----BEGIN PRIVATE KEY-----\n") +
                             QStringLiteral("[redacted]\n").repeated(160000) +
                             QStringLiteral("-----END PRIVATE KEY-----\nafter");
    EXPECT_TRUE(Report::redact(text, {}) == expected);
}

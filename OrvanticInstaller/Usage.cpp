/*
 * Builds the two texts the command line prints about the program: the usage text, held as one
 * fixed literal per language, and the version line, put together at call time. The usage text
 * depends on nothing but the language passed in. The version line asks Engine for the payload the
 * program carries and then for that payload's version, and falls back to the number set at build
 * time when the answer is empty. Neither function keeps state or prints; each returns a string and
 * leaves the output to its caller.
 */
#include "Usage.h"

#include "Engine/Engine.h"

namespace Usage {

// Only Lang::tr selects the Turkish text; any other value falls through to the English one, so a
// language added to Lang gets English here until it has a branch of its own. Both texts list the
// same modes, flags and exit statuses in the same order, so a change to one belongs in the other
// as well. Each text is a run of adjacent literals that the compiler joins into one string: a
// piece that lacks its closing \n would run into the line after it.
QString help(Lang lang) {
    // Lines under 80 columns.
    if (lang == Lang::tr)
        return QStringLiteral("Kullanım:\n"
                              "  orvantic-installer\n"
                              "  orvantic-installer --headless-config DOSYA [--payload KLASÖR] [--dry-run]\n"
                              "  orvantic-installer --screenshots KLASÖR [--lang tr|en]\n"
                              "  orvantic-installer --help | --version\n"
                              "\n"
                              "Seçenek verilmezse kurulum sihirbazını açar (ekran gerekir).\n"
                              "\n"
                              "  --headless-config DOSYA\n"
                              "                          Pencere açmadan, JSON yapılandırma DOSYA'sındaki\n"
                              "                          ayarlarla kurar, günceller, onarır ya da kaldırır.\n"
                              "                          Standart çıktının son satırı \"RESULT: …\" olur.\n"
                              "                          Çıkış kodu: 0 başarılı; 1 yapılandırma geçersiz,\n"
                              "                          klasörde zaten bir kurulum var, Docker çalışmıyor,\n"
                              "                          işlem başarısız ya da SIGINT, SIGTERM veya SIGHUP\n"
                              "                          ile kesildi; 2 dosya okunamadı ya da kurulum\n"
                              "                          dosyaları yok.\n"
                              "  --payload KLASÖR        (--headless-config ile) Programın taşıdığı kurulum\n"
                              "                          dosyaları yerine KLASÖR'dekileri çalıştırır.\n"
                              "  --dry-run               (--headless-config ile) İşlemin yapılıp\n"
                              "                          yapılamayacağını söyler; hiçbir şey kurmaz ve\n"
                              "                          değiştirmez: kontrolleri \"check:\" satırları,\n"
                              "                          çalışacak komutu \"would run:\" satırı olarak yazar ve\n"
                              "                          \"RESULT: ok dry-run\" ile biter (çıkış kodu 0);\n"
                              "                          yapılamayacaksa sorunları yazar (çıkış kodu 1).\n"
                              "  --screenshots KLASÖR    Sihirbazın sayfalarını KLASÖR'e PNG dosyaları olarak\n"
                              "                          kaydeder.\n"
                              "  --lang tr|en            (--screenshots ile) Ekran görüntülerinin dili;\n"
                              "                          verilmezse sistemin dili.\n"
                              "  --help                  Bu yardımı yazar.\n"
                              "  --version               Sürümü yazar.\n"
                              "\n"
                              "Kontroller ya da --dry-run sırasında gelen SIGINT (Ctrl-C), SIGTERM ya da\n"
                              "SIGHUP, çalışan komutu ve programı hemen bitirir: standart hataya\n"
                              "\"HATA: SIGINT ile kesildi; hiçbir şey değiştirilmedi.\" yazılır, çıkış kodu\n"
                              "1 olur. İşlem sırasında gelen, betiği durdurur; işlem \"RESULT: failed …\"\n"
                              "ile biter.\n"
                              "\n"
                              "Ayrıntılar: man orvantic-installer\n");
    // Descriptions start after 26 characters. "  --headless-config FILE" takes 24 and leaves two
    // spaces, so its description begins on the same line; the Turkish form with DOSYA takes 25 and
    // would leave one, so there the description begins on the next line. When counting a line's
    // width, an escaped quote is one column although it takes two characters in the source. The
    // ellipsis is outside ASCII, so the English output needs a suitable encoding too.
    return QStringLiteral("Usage:\n"
                          "  orvantic-installer\n"
                          "  orvantic-installer --headless-config FILE [--payload DIR] [--dry-run]\n"
                          "  orvantic-installer --screenshots DIR [--lang tr|en]\n"
                          "  orvantic-installer --help | --version\n"
                          "\n"
                          "Without options it opens the installation wizard (which needs a display).\n"
                          "\n"
                          "  --headless-config FILE  Installs, updates, repairs or uninstalls without a\n"
                          "                          window, with the settings of the JSON configuration\n"
                          "                          FILE. The last line on standard output is \"RESULT:\n"
                          "                          …\". Exit status: 0 success; 1 the configuration is\n"
                          "                          not valid, the folder holds an installation, Docker\n"
                          "                          is not running, the run failed, or SIGINT, SIGTERM\n"
                          "                          or SIGHUP stopped it; 2 the file cannot be read or\n"
                          "                          there is no payload.\n"
                          "  --payload DIR           (with --headless-config) Runs the payload in DIR\n"
                          "                          instead of the one the program carries.\n"
                          "  --dry-run               (with --headless-config) Tells whether the run would\n"
                          "                          go through and installs or changes nothing: prints\n"
                          "                          the checks as \"check:\" lines and the command as a\n"
                          "                          \"would run:\" line, and ends with \"RESULT: ok dry-run\"\n"
                          "                          (status 0), or prints the problems (status 1).\n"
                          "  --screenshots DIR       Renders the wizard's pages into DIR as PNG files.\n"
                          "  --lang tr|en            (with --screenshots) The language of the screenshots;\n"
                          "                          otherwise the system language.\n"
                          "  --help                  Prints this help.\n"
                          "  --version               Prints the version.\n"
                          "\n"
                          "SIGINT (Ctrl-C), SIGTERM or SIGHUP during the checks or a dry run end the\n"
                          "command in flight and the program at once, with status 1 and \"ERROR:\n"
                          "Interrupted by SIGINT; nothing was changed.\" on standard error. During a\n"
                          "run they stop the script, and the run ends with \"RESULT: failed …\".\n"
                          "\n"
                          "More: man orvantic-installer\n");
}

// A payload that reports 1.4.2 gives "orvantic-installer 1.4.2". Unlike help(), the result has no
// line break at its end, so the caller has to supply one.
QString versionLine() {
    // The payload's own version comes first because it can differ from the number this program was
    // built with.
    QString version = Engine::bundledVersion(Engine::bundledPayload());
    // isEmpty() holds for a null string as well as an empty one. The macro has to expand to a
    // string literal, since QStringLiteral builds its data at compile time and cannot take a
    // variable.
    if (version.isEmpty())
        version = QStringLiteral(ORVANTIC_VERSION);
    return QStringLiteral("orvantic-installer ") + version;
}

} // namespace Usage

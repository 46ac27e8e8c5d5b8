#include "Usage.h"

#include "Engine/Engine.h"

namespace Usage {

QString help(Lang lang) {
    if (lang == Lang::tr)
        return QStringLiteral(
            "Kullanım:\n"
            "  orvantic-installer\n"
            "  orvantic-installer --headless-config DOSYA [--payload KLASÖR] [--dry-run]\n"
            "  orvantic-installer --screenshots KLASÖR [--lang tr|en]\n"
            "  orvantic-installer --help | --version\n"
            "\n"
            "Seçeneksiz: kurulum sihirbazını açar (ekran gerekir).\n"
            "\n"
            "  --headless-config DOSYA  Pencere açmadan, JSON yapılandırma DOSYAsındaki ayarlarla kurar,\n"
            "                           günceller, onarır ya da kaldırır. Standart çıktının son satırı\n"
            "                           \"RESULT: …\" olur. Çıkış durumu: 0 başarılı; 1 yapılandırma geçersiz,\n"
            "                           klasörde kurulum var, Docker çalışmıyor ya da kurulum başarısız;\n"
            "                           2 dosya okunamadı ya da paket (payload) yok.\n"
            "  --payload KLASÖR         (--headless-config ile) Programın taşıdığı paket yerine KLASÖR'dekini\n"
            "                           kullanır.\n"
            "  --dry-run                (--headless-config ile) Kurulumun yapılıp yapılamayacağını söyler,\n"
            "                           hiçbir şey kurmaz ve değiştirmez: denetimleri \"check:\" satırları,\n"
            "                           çalışacak komutu \"would run:\" satırı olarak yazar ve\n"
            "                           \"RESULT: ok dry-run\" ile biter (durum 0); olmayacaksa sorunları yazar\n"
            "                           (durum 1).\n"
            "  --screenshots KLASÖR     Sihirbazın sayfalarını KLASÖR'e PNG dosyaları olarak çizer.\n"
            "  --lang tr|en             (--screenshots ile) Ekran görüntülerinin dili; yoksa sistemin dili.\n"
            "  --help                   Bu yardımı yazar.\n"
            "  --version                Sürümü yazar.\n"
            "\n"
            "Ayrıntılar: man orvantic-installer\n");
    return QStringLiteral(
        "Usage:\n"
        "  orvantic-installer\n"
        "  orvantic-installer --headless-config FILE [--payload DIR] [--dry-run]\n"
        "  orvantic-installer --screenshots DIR [--lang tr|en]\n"
        "  orvantic-installer --help | --version\n"
        "\n"
        "Without options: opens the installation wizard (needs a display).\n"
        "\n"
        "  --headless-config FILE  Installs, updates, repairs or uninstalls without a window, with the\n"
        "                          settings of the JSON configuration FILE. The last line on standard\n"
        "                          output is \"RESULT: …\". Exit status: 0 success; 1 the configuration\n"
        "                          is not valid, the folder holds an installation, Docker is not\n"
        "                          running or the run failed; 2 the file cannot be read or there is no\n"
        "                          payload.\n"
        "  --payload DIR           (with --headless-config) Runs the payload in DIR instead of the one\n"
        "                          the program carries.\n"
        "  --dry-run               (with --headless-config) Tells whether the run would go through and\n"
        "                          installs or changes nothing: prints the checks as \"check:\" lines\n"
        "                          and the command as a \"would run:\" line, and ends with\n"
        "                          \"RESULT: ok dry-run\" (status 0), or prints the problems (status 1).\n"
        "  --screenshots DIR       Renders the wizard's pages into DIR as PNG files.\n"
        "  --lang tr|en            (with --screenshots) The language of the screenshots; otherwise the\n"
        "                          system language.\n"
        "  --help                  Prints this help.\n"
        "  --version               Prints the version.\n"
        "\n"
        "More: man orvantic-installer\n");
}

QString versionLine() {
    QString version = Engine::bundledVersion(Engine::bundledPayload());
    if (version.isEmpty())
        version = QStringLiteral(ORVANTIC_VERSION);
    return QStringLiteral("orvantic-installer ") + version;
}

} // namespace Usage

#pragma once

// A private desktop for the scheme lookup: XDG data and config folders of our own, where one
// application is installed as the handler of the scheme "estimator-installed". GIO reads these
// variables once, so a test program makes one of these before anything asks it (a global object,
// built before main).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

class PrivateDesktop {
public:
    static constexpr const char* installedScheme = "estimator-installed";

    PrivateDesktop() {
        const QString data = folder(QStringLiteral("data"));
        const QString config = folder(QStringLiteral("config"));
        const QString empty = folder(QStringLiteral("empty"));
        write(data + QStringLiteral("/applications/estimator-installed.desktop"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Installed Offer\n"
              "Exec=/bin/true %u\n"
              "NoDisplay=true\n"
              "MimeType=x-scheme-handler/estimator-installed;\n");
        write(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\n"
              "x-scheme-handler/estimator-installed=estimator-installed.desktop\n");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(empty));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(empty));
    }

private:
    QString folder(const QString& name) {
        const QString path = root_.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    static void write(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text);
    }

    QTemporaryDir root_;
};

}  // namespace test_support

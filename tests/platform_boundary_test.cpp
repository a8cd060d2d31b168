#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

// The platform layer builds on its own: it includes its own headers, Qt's and the system's,
// never one of the application's (the build gives it no path to them, and no file may climb
// out of platform/ to reach them).
TEST(PlatformBoundary, PlatformCodeIncludesNothingOfTheApplication) {
    static const QRegularExpression quotedInclude(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"),
                                                  QRegularExpression::MultilineOption);
    QDirIterator files(QStringLiteral(TEST_SOURCE_DIR "/../platform"),
                       {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int seen = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++seen;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& include : quotedInclude.globalMatch(text)) {
            const QString header = include.captured(1);
            if (header.endsWith(QLatin1String(".moc"))) continue;  // the file's own moc output
            EXPECT_TRUE(header.startsWith(QLatin1String("platform/")) &&
                        !header.contains(QLatin1String("..")))
                << file.fileName().toStdString() << " includes " << header.toStdString();
        }
    }
    EXPECT_GT(seen, 0);
}

}  // namespace

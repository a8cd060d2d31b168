// A bare Qt Widgets window, leaving the process at its first painted frame: the floor of the
// start-up benchmark. Arguments: WIDTH HEIGHT [text]; with "text" it draws one line of text, as
// any window with a label does, and so pays for the font system too.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "FirstFrameExit.h"

namespace {

class TextWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("100%"));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.installEventFilter(new FirstFrameExit(&app));
    const QStringList arguments = QCoreApplication::arguments();
    const int width = arguments.value(1, QStringLiteral("320")).toInt();
    const int height = arguments.value(2, QStringLiteral("480")).toInt();
    QWidget plain;
    TextWindow withText;
    QWidget& window = arguments.value(3) == QLatin1String("text") ? withText : plain;
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}

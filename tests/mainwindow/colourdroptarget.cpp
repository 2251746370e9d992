// Another program that takes colours dropped on it, as a Qt or KDE program does: a window filling
// the geometry given as "x y width height", which accepts any drop with a colour or a text and
// prints what it received, one line each, then "dropped":
//
//   color #RRGGBB   the application/x-color the drop carried
//   text TEXT       its text
//
// Prints "ready" once the window is on the screen.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTextStream>
#include <QWidget>

namespace {

void say(const QString& line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

class DropTarget : public QWidget
{
public:
    DropTarget() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasColor() || event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        const QMimeData* received = event->mimeData();
        if (received->hasColor())
            say(QStringLiteral("color ") + qvariant_cast<QColor>(received->colorData()).name().toUpper());
        if (received->hasText())
            say(QStringLiteral("text ") + received->text());
        event->acceptProposedAction();
        say(QStringLiteral("dropped"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList geometry = app.arguments().mid(1);
    if (geometry.size() != 4)
        return 2;
    DropTarget target;
    target.setGeometry(geometry[0].toInt(), geometry[1].toInt(), geometry[2].toInt(), geometry[3].toInt());
    target.show();
    if (!QTest::qWaitForWindowExposed(&target))
        return 1;
    say(QStringLiteral("ready"));
    return app.exec();
}

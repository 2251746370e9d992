// Another program from which a colour is dragged, as from a Qt or KDE program: a window filling
// the geometry given as "x y width height"; a press on it and a move with the left button held
// drag what the rest of the arguments give:
//
//   color #RRGGBB   an application/x-color
//   text TEXT       a text
//
// Prints "ready" once the window is on the screen, and "ended ACTION" when a drag ends (1 copied,
// 0 refused).

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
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

class DragSource : public QWidget
{
public:
    explicit DragSource(QStringList carried)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_carried(std::move(carried))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressAt = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* carried = new QMimeData;
        for (int i = 0; i + 1 < m_carried.size(); i += 2) {
            if (m_carried[i] == QStringLiteral("color"))
                carried->setColorData(QColor(m_carried[i + 1]));
            else if (m_carried[i] == QStringLiteral("text"))
                carried->setText(m_carried[i + 1]);
        }
        // Kept until the taker has read the data, which it does after the drop has ended here.
        auto* drag = new QDrag(this);
        drag->setMimeData(carried);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        say(QStringLiteral("ended %1").arg(action == Qt::CopyAction ? 1 : 0));
    }

private:
    QStringList m_carried;
    QPoint m_pressAt;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 4)
        return 2;
    DragSource source(arguments.mid(4));
    source.setGeometry(arguments[0].toInt(), arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt());
    source.show();
    if (!QTest::qWaitForWindowExposed(&source))
        return 1;
    say(QStringLiteral("ready"));
    return app.exec();
}

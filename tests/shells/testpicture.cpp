// A full-screen window showing a picture in which every pixel has a colour of its own: red is
// x mod 256, green y mod 256 and blue x / 256 + 8 * (y / 256), for device pixels (x, y) from the
// screen's top-left. A colour taken from it tells exactly which pixel was taken.
//
//   testpicture   runs until it is ended; prints "shown" once the window is on the screen

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

QImage pictureOf(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x % 256, y % 256, x / 256 + 8 * (y / 256));
    }
    return picture;
}

class PictureWindow : public QWidget
{
public:
    PictureWindow()
    {
        setWindowTitle(QStringLiteral("testpicture"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        const QSize device = (QSizeF(size()) * ratio).toSize();
        if (m_picture.size() != device) {
            m_picture = pictureOf(device);
            m_picture.setDevicePixelRatio(ratio);
        }
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_picture);
        if (!m_told) {
            m_told = true;
            // Told once the first frame has gone to the compositor.
            QTimer::singleShot(200, this, [] {
                std::puts("shown");
                std::fflush(stdout);
            });
        }
    }

private:
    QImage m_picture;
    bool m_told = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    PictureWindow window;
    window.showFullScreen();
    return QApplication::exec();
}

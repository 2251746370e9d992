#include "screenpick/frmscreen.h"

namespace tintwell {

frmScreen::frmScreen(QWidget* mainWindow, std::function<void(ColorValue)> showColors,
                     std::function<void()> pickEnded)
    : QWidget(nullptr), m_mainWindow(mainWindow), m_showColors(std::move(showColors)),
      m_pickEnded(std::move(pickEnded))
{
}

} // namespace tintwell

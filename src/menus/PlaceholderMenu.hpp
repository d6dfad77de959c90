// A plain menu for the scenes that are not built yet: buttons that start a scene by build index.
#pragma once

#include "platform/platform.hpp"

namespace rf {

class PlaceholderMenu : public Behaviour {
public:
    float returnAfter = -1; // seconds after which it goes back to the menu by itself; below 0: never
    void OnStart() override;
    void StartScene(int buildIndex);
    void BackToMenu();
    void Quit();
};

} // namespace rf

// A plain menu for the scenes that are not built yet.
#include "menus/PlaceholderMenu.hpp"

#include "state/Stage.hpp"
#include "state/StaticVal.hpp"

namespace rf {

void PlaceholderMenu::OnStart() {
    world().SetTimeScale(1);
    if (returnAfter >= 0) Schedule("BackToMenu", returnAfter);
}

void PlaceholderMenu::StartScene(int buildIndex) {
    if (Stages().At(buildIndex).IsPhase()) StaticVal::resetStaticVal(); // a new run starts at full health
    world().LoadScene(buildIndex);
}

// Leaving the stand-in tutorial counts as finishing it, as the real one does: the menu then
// opens on the first boss.
void PlaceholderMenu::BackToMenu() {
    world().LoadScene(Stages().MenuScene());
    if (CurrentStage().IsTutorial()) GlobalPrefs().SetInt("levelSelection", StageTable::PageOfBoss(kBoss1));
}
void PlaceholderMenu::Quit() { Device().Quit(); }

RF_CLASS(PlaceholderMenu) {
    c.Field("returnAfter", &PlaceholderMenu::returnAfter)
        .Op("StartScene", &PlaceholderMenu::StartScene)
        .Op("BackToMenu", &PlaceholderMenu::BackToMenu)
        .Op("Quit", &PlaceholderMenu::Quit);
}

} // namespace rf

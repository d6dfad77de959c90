// A pattern fired from an object as it is switched off.
#include "bosses/boss2/Boss_2_Phase_3_PatternBul.hpp"

#include "platform/shots.hpp"

namespace rf {

void Boss_2_Phase_3_PatternBul::OnDisable() {
    if (auto* shots = gameObject()->Get<ShotController>()) shots->StartShoot();
    Schedule("DisableOBJ", kBurstTime);
}

void Boss_2_Phase_3_PatternBul::DisableOBJ() {
    if (auto* shots = gameObject()->Get<ShotController>()) shots->StopShoot();
    gameObject()->SetActive(false);
}

RF_CLASS(Boss_2_Phase_3_PatternBul) { c.Op("DisableOBJ", &Boss_2_Phase_3_PatternBul::DisableOBJ); }

} // namespace rf

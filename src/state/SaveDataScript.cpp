// The save data of a scene (first version).
#include "state/SaveDataScript.hpp"

namespace rf {

void SaveDataScript::SaveScoreProcess(int phase, int score, int boss) { submitted.push_back({phase, score, boss}); }

RF_CLASS(SaveDataScript) { c.Field("identifier", &SaveDataScript::identifier); }

} // namespace rf

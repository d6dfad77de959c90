// The rolling credits.
#include "menus/CreditScript.hpp"

namespace rf {

// Every opening of the panel rolls the cards afresh from below.
void CreditScript::OnEnable() {
    childcount = gameObject()->childCount();
    for (GameObject* card : gameObject()->children())
        if (auto* r = card->Get<UIRect>()) r->anchoredPosition = Vec2(0, kBelow);
    StartSequence(rolloutcredit());
}

void CreditScript::openWebsite() {
    const bool opened = Device().OpenURL(websiteLink);
    world().Trace("menu_link", {{"url", websiteLink}, {"opened", opened}});
}

// Each move mixes from the card's current height toward its goal, so the cards ease in and out.
Sequence CreditScript::rolloutcredit() {
    for (int i = 0; i < childcount; ++i) {
        ObjRef card = gameObject()->child(i);
        if (!card) continue;
        auto rise = [card](float goal, float elapsed) {
            if (!card) return;
            if (auto* r = card->Get<UIRect>())
                r->anchoredPosition = Vec2(0, Lerp(r->anchoredPosition.y, goal, elapsed / kMove));
        };
        float elapsed = 0;
        card->SetActive(true);
        world().Trace("credit_card", {{"card", i}});
        while (elapsed < kMove) {
            elapsed += DeltaTime();
            rise(kInView, elapsed);
            co_await EndOfFrame();
        }
        elapsed = 0;
        co_await WaitGame(kPause);
        if (i != childcount - 1) {
            while (elapsed < kMove) {
                elapsed += DeltaTime();
                rise(kAbove, elapsed);
                co_await EndOfFrame();
            }
        }
        if (card) card->SetActive(false);
    }
}

RF_CLASS(CreditScript) {
    c.Field("childcount", &CreditScript::childcount)
        .Field("websiteLink", &CreditScript::websiteLink)
        .Op("openWebsite", &CreditScript::openWebsite)
        .Seq("rolloutcredit", &CreditScript::rolloutcredit);
}

} // namespace rf

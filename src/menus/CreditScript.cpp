// The rolling credits.
#include "menus/CreditScript.hpp"

#include "platform/sequence_helpers.hpp"

namespace rf {

// Every opening of the panel rolls the cards afresh from below; a card shows only on its turn, so
// the ones waiting stay hidden however tall the screen.
void CreditScript::OnEnable() {
    childcount = gameObject()->childCount();
    for (GameObject* card : gameObject()->children()) {
        if (auto* r = card->Get<UIRect>()) r->anchoredPosition = Vec2(0, kBelow);
        card->SetActive(false);
    }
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
        auto rise = [card](float goal, float progress) {
            if (!card) return;
            if (auto* r = card->Get<UIRect>())
                r->anchoredPosition = Vec2(0, Lerp(r->anchoredPosition.y, goal, progress));
        };
        card->SetActive(true);
        world().Trace("credit_card", {{"card", i}});
        co_await Tween(kMove, GameClock(), Pass::EndOfFrame, [&](TweenStep s) { rise(kInView, s.progress); });
        co_await WaitGame(kPause);
        if (i != childcount - 1)
            co_await Tween(kMove, GameClock(), Pass::EndOfFrame, [&](TweenStep s) { rise(kAbove, s.progress); });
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

/*
 * Builds a drop-down out of ordinary scene objects when it opens and destroys them when it closes.
 * Open makes a child object with its own panel, a background and one row per item; a row's click
 * hands its text to SetValue and then closes the list. The list_ handle is the open or closed
 * state that Open, Close and the press handler go by. One connection watches presses while the
 * list is open, another follows language changes from Start to OnDestroy.
 */
#include "engine/ui/PopupList.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT_NAMED(engine::ui::PopupList, "UIPopupList", UIPopupList)

namespace engine::ui {

namespace {
// The list whose Changed is being emitted, null outside an emission; handlers read it through
// Current().
PopupList* gCurrent = nullptr;

// One choice of an open list.
class PopupItem : public Component, public EventHandler {
public:
    std::string_view TypeName() const override { return "UIPopupItem"; }
    Ptr<PopupList> owner;
    std::string item;
    Ptr<Sprite> highlight;
    void OnHover(bool over) override {
        if (Sprite* s = highlight.Get()) s->SetAlpha(over ? 1.f : 0.f);
    }
    void OnClick() override {
        Ptr<PopupList> list = owner;
        std::string chosen = item;  // this object goes away with the list
        if (PopupList* p = list.Get()) {
            p->SetValue(chosen);
            // A Changed handler may have closed the list or destroyed its owner, so the pointer is
            // fetched again before it is used.
            if ((p = list.Get())) p->Close();
        }
    }
};

// Walks up the parents from go. An object counts as within itself, and a null go is within
// nothing.
bool IsWithin(GameObject* go, GameObject* ancestor) {
    for (Transform* t = go ? &go->GetTransform() : nullptr; t; t = t->Parent()) {
        if (t->GetGameObject() == ancestor) return true;
    }
    return false;
}
}  // namespace

PopupList* PopupList::Current() { return gCurrent; }

void PopupList::Start() {
    if (!label_) {
        if (Label* l = GetGameObject()->GetComponentInChildren<Label>(true)) label_ = l;
    }
    // A localized list shows its value in the language in force, also after a change.
    languageConnection_ = Localization::LanguageChanged().Connect([this](const std::string&) { RefreshLabel(); });
    RefreshLabel();
}

// Only the shown text is translated: value_ and the argument of Changed stay the untranslated
// item.
std::string PopupList::Display(const std::string& item) const {
    return isLocalized_ ? Localization::Get(item) : item;
}

void PopupList::RefreshLabel() {
    if (Label* l = label_.Get()) l->SetText(Display(value_));
}

// Setting the present value again emits nothing. The value is not checked against items_.
void PopupList::SetValue(std::string value) {
    if (value == value_) return;
    value_ = std::move(value);
    RefreshLabel();
    // Saved and restored so that emissions can nest: if a handler of list A sets list B, Current()
    // is B for B's handlers and A again afterwards.
    PopupList* previous = gCurrent;
    gCurrent = this;
    Changed.Emit(value_);
    gCurrent = previous;
}

void PopupList::OnClick() {
    if (IsOpen()) {
        Close();
    } else {
        Open();
    }
}

void PopupList::Open() {
    if (IsOpen() || items_.empty() || !IsActiveAndEnabled()) return;
    World& world = GetGameObject()->GetWorld();
    Widget* self = GetGameObject()->GetComponent<Widget>();
    // Without a widget of its own, the list is 200 wide and hangs from this object's origin.
    Rect r = self ? self->LocalRect() : Rect{0, 0, 200, 0};
    int width = static_cast<int>(r.Width());
    GameObject* list = world.CreateGameObject("PopupList", GetGameObject());
    list->SetLayer(GetGameObject()->Layer());
    list->GetTransform().SetLocalPosition({r.xMin, r.yMin, 0.f});
    auto* panel = list->AddComponent<Panel>();
    Panel* own = GetGameObject()->GetComponentInParent<Panel>();
    panel->SetDepth((own ? own->Depth() : 0) + 10);
    auto* bg = list->AddComponent<Sprite>();
    bg->SetAtlas(atlas_);
    bg->SetSpriteName(backgroundSprite_);
    bg->SetPivot(Pivot::TopLeft);
    // The extra 8 leaves 4 above the first row and 4 below the last: five rows of 36 give 188, and
    // the third row starts at -4 - 72 = -76.
    bg->SetSize(width, static_cast<int>(items_.size()) * itemHeight_ + 8);
    for (size_t i = 0; i < items_.size(); ++i) {
        GameObject* row = world.CreateGameObject(items_[i], list);
        row->GetTransform().SetLocalPosition({4.f, -4.f - static_cast<float>(i * itemHeight_), 0.f});
        auto* hl = row->AddComponent<Sprite>();
        hl->SetAtlas(atlas_);
        hl->SetSpriteName(highlightSprite_);
        hl->SetPivot(Pivot::TopLeft);
        hl->SetSize(width - 8, itemHeight_);
        hl->SetDepth(1);
        hl->SetAlpha(items_[i] == value_ ? 0.6f : 0.f);
        row->AddComponent<Collider>();
        auto* item = row->AddComponent<PopupItem>();
        item->owner = this;
        item->item = items_[i];
        item->highlight = hl;
        GameObject* text = world.CreateGameObject("Label", row);
        text->GetTransform().SetLocalPosition({10.f, -itemHeight_ * 0.5f, 0.f});
        auto* label = text->AddComponent<Label>();
        label->SetPivot(Pivot::Left);
        // The label starts 10 into the row and ends 10 before the highlight does: for a width of
        // 200 the highlight is 192 wide and the label 172.
        label->SetSize(width - 28, itemHeight_);
        label->SetFontSize(fontSize_);
        label->SetColor(textColor_);
        label->SetDepth(2);
        label->SetText(Display(items_[i]));
    }
    list_ = list;
    pressConnection_ = EventSystem::Events().Connect([this](GameObject* target, UIEvent e) {
        if (e != UIEvent::Press || !IsOpen()) return;
        // A press on the popup's own object is left to OnClick. Closing here as well would make
        // the click that follows find the list closed and open it again.
        if (!IsWithin(target, list_.Get()) && target != GetGameObject()) Close();
    });
}

void PopupList::Close() {
    EventSystem::Events().Disconnect(pressConnection_);
    pressConnection_ = {};
    if (GameObject* list = list_.Get()) {
        // Cleared before the object is deactivated, so IsOpen() is already false for whatever that
        // sets off. Calling Close on a closed list does no harm.
        list_.Reset();
        list->SetActive(false);
        Destroy(list);
    }
}

// Both handlers capture this as a plain pointer, so they must be gone before the object is.
void PopupList::OnDestroy() {
    EventSystem::Events().Disconnect(pressConnection_);
    Localization::LanguageChanged().Disconnect(languageConnection_);
}

// Writes value_ directly, without Changed or a label update; Start brings the label in line.
void PopupList::Deserialize(content::Fields& f) {
    f.Get("items", items_);
    f.Get("value", value_);
    f.GetComponent("label", label_);
    f.Get("isLocalized", isLocalized_);
    f.Get("itemHeight", itemHeight_);
    f.Get("fontSize", fontSize_);
    f.Get("atlas", atlas_);
    f.Get("backgroundSprite", backgroundSprite_);
    f.Get("highlightSprite", highlightSprite_);
    ReadColor(f, "textColor", textColor_);
}

}  // namespace engine::ui

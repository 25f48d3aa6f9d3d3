#pragma once
// A drop-down choice: a click opens a list of its items below it (on a panel above
// everything of its own panel); a click on an item makes it the value and closes the list,
// a press anywhere else closes it. The label shows the value (its localized text with
// isLocalized). Changed fires with the new value. Registered as UIPopupList.
#include <string>
#include <vector>

#include "engine/scene/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"

namespace engine::ui {

class PopupList : public Component, public EventHandler {
public:
    std::string_view TypeName() const override { return "UIPopupList"; }

    const std::vector<std::string>& Items() const { return items_; }
    void AddItem(std::string item) { items_.push_back(std::move(item)); }
    void ClearItems() { items_.clear(); }
    // How the open list is drawn: the atlas with its background and highlight sprites, the row
    // height and the font size of the rows.
    void SetLook(std::string atlas, std::string backgroundSprite, std::string highlightSprite, int itemHeight,
                 int fontSize) {
        atlas_ = std::move(atlas);
        backgroundSprite_ = std::move(backgroundSprite);
        highlightSprite_ = std::move(highlightSprite);
        itemHeight_ = itemHeight;
        fontSize_ = fontSize;
    }
    const std::string& Value() const { return value_; }
    void SetValue(std::string value);
    void SetLabel(Label* label) {
        label_ = label;
        RefreshLabel();
    }
    bool IsOpen() const { return static_cast<bool>(list_); }
    void Open();
    void Close();
    // The object holding the open list's items (null while closed).
    GameObject* ListObject() const { return list_.Get(); }

    static PopupList* Current();
    Signal<const std::string&> Changed;

    void OnClick() override;
    void Deserialize(content::Fields& fields) override;

protected:
    void Start() override;
    void OnDisable() override { Close(); }
    void OnDestroy() override;

private:
    void RefreshLabel();
    std::string Display(const std::string& item) const;

    std::vector<std::string> items_;
    std::string value_;
    Ptr<Label> label_;
    bool isLocalized_ = false;
    int itemHeight_ = 36;
    int fontSize_ = 20;
    std::string atlas_ = "Default";
    std::string backgroundSprite_ = "PopupBackground";
    std::string highlightSprite_ = "PopupHighlight";
    glm::vec4 textColor_{1.f};
    Ptr<GameObject> list_;
    Connection pressConnection_;
    Connection languageConnection_;
};

}  // namespace engine::ui

/*
 * Keeps a label's font and text in step with the chosen language. Awake applies both once, then
 * the handlers added on enable apply them again at each switch until disable removes them.
 */
#include "framework/ui/LocalizationText.h"

#include "framework/ui/LocalizationManager.h"

namespace bv::fw {

void LocalizationText::setText(std::string value) {
    Text::setText(std::move(value));
    SetVerticesDirty();
    SetLayoutDirty();
}

void LocalizationText::OnLocalizeFont() {
    if (UIFont* font = customFont()) setFont(font->GetFont());
}

void LocalizationText::OnLocalize() {
    if (!IsOpenLocalize) return;
    setText(Localization::Get(KeyString));
}

void LocalizationText::Awake() {
    Text::Awake();
    OnLocalizeFont();
    if (IsOpenLocalize) OnLocalize();
}

void LocalizationText::OnEnable() {
    Text::OnEnable();
    // Enabling subscribes but does not refresh the text.
    Handle<LocalizationText> self(this);
    // Ids from add() start at 1, so 0 means not subscribed and a repeated enable adds no second
    // handler.
    if (customFont() && !m_FontSubscription)
        m_FontSubscription = LocalizationManager::OnLocalizeFont.add([self] {
            if (self) self->OnLocalizeFont();
        });
    if (IsOpenLocalize && !m_TextSubscription)
        m_TextSubscription = LocalizationManager::OnLocalize.add([self] {
            // raise() walks a copy of the handler list, so the handle is tested in case the text
            // is gone.
            if (self) self->OnLocalize();
        });
}

void LocalizationText::OnDisable() {
    if (m_FontSubscription) LocalizationManager::OnLocalizeFont.remove(m_FontSubscription);
    if (m_TextSubscription) LocalizationManager::OnLocalize.remove(m_TextSubscription);
    m_FontSubscription = m_TextSubscription = 0;
    Text::OnDisable();
}

}  // namespace bv::fw

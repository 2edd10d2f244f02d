#pragma once

#include "platform/services/share_sheet.h"

namespace snow {

class Engine;

/// The desktop's share sheet: there is no system sheet to hand a file to, so the text goes to the clipboard and a
/// short notice names the saved picture (the scene's `ShareNotice`, shown at the mailbox's delivery point). No
/// app counts as installed.
class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(Engine& engine) : m_engine(engine) {}
    void Share(const ShareRequest& request) override;
    [[nodiscard]] bool IsAppInstalled(std::string_view /*package*/) const override { return false; }

private:
    Engine& m_engine;
};

} // namespace snow

/*
 * Shows this computer's IP address in the button bar. The click starts a lookup of the local host
 * name and waits until LookupComplete sets the shared flag, or the time limit passes.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "records/SoundEffects.h"

namespace qz {

namespace {
// A lookup that never completes must not hold the button's click for ever.
constexpr float kLookupLimitSeconds = 5.0f;
} // namespace

void Program::IpAddressClick()
{
    platform::AddressLookup& lookup = link_->ipiGameBoard;
    if (PlaySoundEffect(Sfx::SoftPop).programEnded())
        return;
    // Cleared before the lookup starts: a flag left from an earlier click would end the wait at
    // once.
    g.gLookupDone = false;
    lookup.setLookupFlag(true);
    lookup.setHostToResolve(lookup.LocalHostName());
    if (WaitUntil([this] { return g.gLookupDone; }, kLookupLimitSeconds).programEnded())
        return;
    const QString address = g.gLookupDone ? lookup.ResolvedAddress() : QStringLiteral("0.0.0.0");
    frmBoard_->lblButtonBar->setCaption(address != QStringLiteral("0.0.0.0")
                                            ? QStringLiteral("Your IP address is ") + address
                                            : QStringLiteral("Your Not On The Internet Yet"));
}

void Program::LookupComplete()
{
    g.gLookupDone = true;
}

} // namespace qz

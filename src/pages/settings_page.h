#pragma once
// The Settings page: connection, VRChat account, public avatar search, accent colour and about.
#include <optional>
#include <string>
#include <string_view>

#include "base/keyring_state.h"
#include "pages/card_column.h"
#include "shell/page_frame.h"

namespace orvane {

void settings_page(const PageView& view, Config& config, LoginBuffers& login, PageActions& actions,
                   CardColumn& cards);

// --- decisions the cards draw from ------------------------------------------------------------------

struct ColouredText {
    std::string text;
    Rgba colour;
    bool operator==(const ColouredText&) const = default;
};

// The account card's state line under the forms.
ColouredText account_state_line(const Theme& theme, const AuthStatus& status);
// The keyring's line under it while the key is not there; none once it is. An item that is no key
// is named by `item_label`.
std::optional<ColouredText> keyring_line(const Theme& theme, KeyringState state, std::string_view item_label = {});

// What the account card shows for a sign-in state.
struct AccountForm {
    bool signed_in = false;   // the name and "Sign out" instead of the forms
    bool code_row = false;    // VRChat wants the authenticator code
    bool can_submit = true;   // "Sign in" and "Verify code" react (not while a request runs)
    bool operator==(const AccountForm&) const = default;
};
AccountForm account_form(const AuthStatus& status);

// The colour of the sharing status by how the text begins.
Rgba share_status_colour(const Theme& theme, std::string_view status);

// The page "Open search" opens for the index address: its site, only for an http:// or https://
// address; empty when there is no button.
std::string open_search_address(std::string_view index_url);

// The port and the interval as the Connection card allows them: port 1..65535, interval 1.5..10 s in
// steps of 0.5 s. A changed value is saved with the frame.
void clamp_connection_settings(Config& config);

// The About card's version line and lyrics credit.
std::string about_version_line();
std::string lyrics_credit();

}  // namespace orvane

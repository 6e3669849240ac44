/*
 * Merges the dialog's edit into the recorded settings one field at a time. Each field is checked
 * before take() copies it, so a failure returns a mix: new values before the faulty field,
 * recorded ones from it on.
 */
#include "engine/network/ProxyEdit.h"

#include "engine/network/CustomHeader.h"
#include "engine/network/PortText.h"
#include "engine/network/ProxySwitches.h"

namespace ProxyEdit {

namespace {

void take(TProxySettings &to, const TProxySettings &from, ProxyField field)
{
    switch (field) {
    case ProxyField::Scheme:
        to.scheme = from.scheme;
        break;
    case ProxyField::Server:
        to.server = from.server;
        break;
    case ProxyField::Port:
        to.port = from.port;
        break;
    case ProxyField::Credentials:
        to.username = from.username;
        to.password = from.password;
        break;
    case ProxyField::ScriptUrl:
        to.scriptUrl = from.scriptUrl;
        break;
    case ProxyField::ByPassList:
        to.byPassList = from.byPassList;
        break;
    }
}

} // namespace

TPreferencesEdit write(const TProxySettings &recorded, const TProxySettings &edited, const QString &portText,
                       const TCustomHeader &header)
{
    TPreferencesEdit edit{recorded, {}};
    edit.proxy.type = edited.type;
    // A copy, because the parsed port must replace edited's own, which is never used.
    TProxySettings checked = edited;
    for (const ProxyField field : ProxySwitches::TextFields) {
        if (field == ProxyField::Port) {
            // portFromText() writes the problem only when it fails, so a good port leaves it
            // empty.
            const std::optional<int> port = PortText::portFromText(portText, &edit.problem);
            if (!port)
                return edit;
            checked.port = *port;
        } else if (edit.problem = ProxySwitches::fieldProblem(checked, field); !edit.problem.isEmpty()) {
            return edit;
        }
        take(edit.proxy, checked, field);
    }
    // A header that would corrupt the request is refused, never sent.
    edit.problem = CustomHeader::problem(header.name, header.value);
    // The result carries no header, only its problem; a bad one keeps the recorded scheme,
    // although the fields checked before it are already taken.
    if (edit.problem.isEmpty())
        take(edit.proxy, checked, ProxyField::Scheme);
    return edit;
}

} // namespace ProxyEdit

#pragma once

#include <string>

// An ordinary user of the users' role, as a clerk logs in: a login role that
// is a member of orvex_user and has no other right. Tests that drive windows
// log in as it; the superuser only prepares data.
namespace testlogin {

// The login role's name.
std::string usuario();

// The connection string `superConnInfo` (the superuser's, from
// testsupport::suiteDatabase) logged in as the ordinary user instead. The
// role is created in the cluster on first use.
std::string connInfoUsuario(const std::string& superConnInfo);

// A counting station's login: a member of orvex_coletor (the stations' role)
// and nothing else, with its password; created on first use.
std::string estacao();
std::string senhaEstacao();
// `superConnInfo` without its user (the station names its login apart).
std::string connInfoSemUsuario(const std::string& superConnInfo);

} // namespace testlogin

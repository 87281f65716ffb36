#pragma once
// The failure to learn where this installation keeps its files: the layout file of the
// program folder is there but cannot be used. It ends the program like a store failure
// (the message on standard error, exit status 1). Callers branch on the code (Is),
// never on the text; what() names the layout file and the reason.
//
//   the layout file cannot be read (no permission, a read error) ... Unreadable
//   a symbolic link, not a plain file, owned by someone other than
//   root or the program folder's owner, or writable by its group or
//   by others ...................................................... Unsafe
//   a line that is not "key=value" with a known key, a key given
//   twice or not at all, an empty value ............................ Malformed

#include <stdexcept>
#include <string>

namespace qrvn::site {

enum class SiteCode { Unreadable, Unsafe, Malformed };

class SiteError : public std::runtime_error {
public:
    // what() is "<layoutFile>: <reason>".
    SiteError(SiteCode code, const std::string& layoutFile, const std::string& reason)
        : std::runtime_error(layoutFile + ": " + reason), code_(code) {}

    SiteCode Code() const { return code_; }
    bool Is(SiteCode code) const { return code_ == code; }

private:
    SiteCode code_;
};

}  // namespace qrvn::site

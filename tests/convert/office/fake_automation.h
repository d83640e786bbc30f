#pragma once
// A scripted automation server for the export's request sequences: every
// lookup, call and release is written to a shared log, and each member answers
// as the script says.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/automation.h"
#include "platform/office/automation_registry.h"

namespace quillet::test {

using CallLog = std::vector<std::string>;

// Decides one call: the object's name, the member, the arguments as logged.
using Answer = std::function<bool(const std::string& member, const std::vector<std::string>& args)>;

struct FakeObjectDef {
    std::string name;                        // "Word", "Documents", "Document", …
    std::vector<std::string> members;        // what GetIDsOfNames knows
    std::map<std::string, Answer> answers;   // members not listed here succeed
    std::map<std::string, std::string> returns;  // member -> def name of the object it returns
};

class FakeServer {
public:
    void Define(FakeObjectDef def) { defs_[def.name] = std::move(def); }
    std::shared_ptr<Dispatch> Make(const std::string& name);
    CallLog log;

private:
    std::map<std::string, FakeObjectDef> defs_;
};

// A class that creates the fake application `name`, or fails to start.
std::shared_ptr<AutomationClass> FakeClass(std::shared_ptr<FakeServer> server, std::string name,
                                           bool starts = true);

}  // namespace quillet::test

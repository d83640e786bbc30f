/*
 * Fakes an automation server from a script, so a test can assert the exact order of requests.
 * FakeAutomationClass logs the creation and asks FakeServer::Make for the root object. Each
 * FakeObject then resolves names to ids, logs its calls and may have the server make further
 * objects for its results. All of them write to the one FakeServer::log, releases included, and an
 * object name must be defined before anything makes it.
 */
#include "fake_automation.h"

#include "platform/utf.h"

namespace quillet::test {
namespace {

std::string Render(const Variant& v) {
    switch (v.type) {
        case VariantType::String: return "s:" + ToUtf8(v.stringValue);
        case VariantType::Int32: return "i:" + std::to_string(v.intValue);
        case VariantType::Bool: return v.boolValue ? "b:true" : "b:false";
        case VariantType::Object: return "o";
        case VariantType::Empty: break;
    }
    return "empty";
}

class FakeObject : public Dispatch {
public:
    FakeObject(FakeServer& server, const FakeObjectDef& def) : server_(server), def_(def) {}
    ~FakeObject() override { server_.log.push_back("release " + def_.name); }

    // Ids are positions plus one, so the first member gets 1 and Invoke can map an id back without
    // a table. Only failed lookups are logged.
    bool GetIDsOfNames(std::u16string_view name, DispId& id) override {
        std::string member = ToUtf8(name);
        for (std::size_t i = 0; i < def_.members.size(); ++i)
            if (def_.members[i] == member) {
                id = static_cast<DispId>(i + 1);
                return true;
            }
        server_.log.push_back(def_.name + "." + member + " unknown");
        return false;
    }

    bool Invoke(DispId id, std::uint16_t flags, const DispatchParams& params, Variant* result) override {
        // at() throws for an id that GetIDsOfNames could not have given out, 0 included.
        const std::string& member = def_.members.at(static_cast<std::size_t>(id - 1));
        // Arguments arrive last first; log them in natural order.
        std::vector<std::string> args;
        for (unsigned i = params.argCount; i > 0; --i) args.push_back(Render(params.args[i - 1]));
        std::string line = def_.name + "." + member + "(";
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
        line += ") flags=" + std::to_string(flags);
        for (unsigned i = 0; i < params.namedArgCount; ++i)
            line += " named=" + std::to_string(params.namedArgs[i]);
        // The answer sees the arguments as rendered text, such as "s:abc" or "i:17", not as
        // variants.
        auto answer = def_.answers.find(member);
        bool ok = answer == def_.answers.end() || answer->second(member, args);
        server_.log.push_back(line + (ok ? "" : " -> fail"));
        // A failed call, or a member without a scripted return, leaves the caller's result
        // untouched.
        if (ok && result) {
            auto ret = def_.returns.find(member);
            if (ret != def_.returns.end()) *result = Variant::Object(server_.Make(ret->second));
        }
        return ok;
    }

private:
    // A plain reference: the server must outlive its objects, since even the destructor writes to
    // the log.
    FakeServer& server_;
    FakeObjectDef def_;
};

class FakeAutomationClass : public AutomationClass {
public:
    FakeAutomationClass(std::shared_ptr<FakeServer> server, std::string name, bool starts)
        : server_(std::move(server)), name_(std::move(name)), starts_(starts) {}
    std::shared_ptr<Dispatch> CreateInstance() override {
        server_->log.push_back("create " + name_);
        return starts_ ? server_->Make(name_) : nullptr;
    }

private:
    std::shared_ptr<FakeServer> server_;
    std::string name_;
    bool starts_;
};

}  // namespace

std::shared_ptr<Dispatch> FakeServer::Make(const std::string& name) {
    // Throws std::out_of_range when the script never defined this name.
    return std::make_shared<FakeObject>(*this, defs_.at(name));
}

std::shared_ptr<AutomationClass> FakeClass(std::shared_ptr<FakeServer> server, std::string name,
                                           bool starts) {
    return std::make_shared<FakeAutomationClass>(std::move(server), std::move(name), starts);
}

}  // namespace quillet::test

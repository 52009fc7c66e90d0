#include "Model.hpp"

namespace host {

void ElementStore::Save(Json::Value& out) const { out = Json::Value(Json::objectValue); }

bool ElementStore::Load(const Json::Value&, std::string*) { return true; }

void ElementStore::Show(std::ostream&) const {}

}  // namespace host

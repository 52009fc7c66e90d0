#include "Model.hpp"

namespace host {

void PropertyStore::Save(Json::Value& out) const { out = Json::Value(Json::objectValue); }

bool PropertyStore::Load(const Json::Value&, std::string*) { return true; }

void PropertyStore::Show(std::ostream&) const {}

}  // namespace host

#include "Model.hpp"

namespace host {

void AttributeStore::Save(Json::Value& out) const { out = Json::Value(Json::objectValue); }

bool AttributeStore::Load(const Json::Value&, std::string*) { return true; }

void AttributeStore::Show(std::ostream&) const {}

}  // namespace host

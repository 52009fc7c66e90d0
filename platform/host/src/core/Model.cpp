#include "Model.hpp"

#include <sstream>

namespace host {

Model Model::NewProject(const std::string&)
{
    return Model();
}

Json::Value Model::ToJson() const
{
    Json::Value out(Json::objectValue);
    out["format"] = "bimhost-project-1";
    attributes.Save(out["attributes"]);
    elements.Save(out["elements"]);
    properties.Save(out["properties"]);
    return out;
}

bool Model::FromJson(const Json::Value& in, Model* model, std::string* error)
{
    if (!in.isObject() || in["format"].asString() != "bimhost-project-1") {
        *error = "not a saved project of this host";
        return false;
    }
    Model m;
    if (!m.attributes.Load(in["attributes"], error) || !m.elements.Load(in["elements"], error) ||
        !m.properties.Load(in["properties"], error))
        return false;
    *model = std::move(m);
    return true;
}

std::string Model::Show() const
{
    std::ostringstream out;
    attributes.Show(out);
    elements.Show(out);
    properties.Show(out);
    return out.str();
}

}  // namespace host

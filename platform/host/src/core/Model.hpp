// The host's project model: what an add-on creates and reads through the host functions.
// Each family keeps its own store; the model is a value, so an undo step is a copy of it.
#ifndef HOST_MODEL_HPP
#define HOST_MODEL_HPP

#include <json/json.h>

#include <ostream>
#include <string>

#include "ACAPinc.h"

namespace host {

struct AttributeStore {
    void Save(Json::Value& out) const;
    bool Load(const Json::Value& in, std::string* error);
    void Show(std::ostream& out) const;
};

struct ElementStore {
    void Save(Json::Value& out) const;
    bool Load(const Json::Value& in, std::string* error);
    void Show(std::ostream& out) const;
};

struct PropertyStore {
    void Save(Json::Value& out) const;
    bool Load(const Json::Value& in, std::string* error);
    void Show(std::ostream& out) const;
};

struct Model {
    AttributeStore attributes;
    ElementStore elements;
    PropertyStore properties;

    // A fresh project: what a new project of the host holds before any add-on works on it.
    static Model NewProject(const std::string& language);

    Json::Value ToJson() const;
    static bool FromJson(const Json::Value& in, Model* model, std::string* error);
    std::string Show() const;
};

}  // namespace host

#endif

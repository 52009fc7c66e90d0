// A project on disk: opening a saved project and saving one.
#ifndef HOST_PROJECT_FILE_HPP
#define HOST_PROJECT_FILE_HPP

#include <string>

#include "Model.hpp"

namespace host {

// Reads a saved project from its text (file names it in the error). True with the model
// set; false with one line in error for anything that is not a project of this host, the
// model left as it was. Nothing else leaves it.
bool ReadProject(const std::string& text, const std::string& file, Model* model, std::string* error);

// Opens the project saved in file, which must be a regular file; as ReadProject otherwise.
bool OpenProject(const std::string& file, Model* model, std::string* error);

// Saves the model to file. A regular file (or one not there yet) is replaced whole: the
// project is written to a new file beside it, which is then renamed over it, so a failed
// save leaves the old project as it was and no new file behind. False if the save failed.
bool SaveProject(const std::string& file, const Model& model);

}  // namespace host

#endif

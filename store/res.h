// Resources embedded in the executable, looked up by type and name as text.
#pragma once

#include <QString>
#include <stdexcept>

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the resource of the given type and name (case ignored in both) to file, creating or
// truncating it. Throws ResourceError when the resource is missing or the file cannot be created
// or fully written; a partly written file is left for the caller to deal with.
void ExtractResourceToFile(const QString& name, const QString& type, const QString& file);

#pragma once

#include <QString>

#include "platform/ApplicationDescriptor.h"

namespace platform {

// The application's resources: a folder beside the binary in the build tree, or under the
// install prefix when installed.
class Bundle {
public:
    static Bundle& mainBundle();
    // Points the main bundle at the application's bundle beside the binary, else at its
    // installed one; NAME_BUNDLE in the environment, when set, wins.
    static void locateMainBundle(const ApplicationDescriptor& application);

    QString resourcePath() const { return path_; }
    void setResourcePath(const QString& path) { path_ = path; }

    // The path of resource `name` of type `type` ("html", "ui", "png"...), or empty if missing.
    QString pathForResource(const QString& name, const QString& type) const;

private:
    explicit Bundle(QString path) : path_(std::move(path)) {}
    QString path_;
};

}  // namespace platform

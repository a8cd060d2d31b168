#pragma once

#include <QString>

namespace platform {

// The application's resources: a folder beside the binary in the build tree, or under share/
// when installed.
class Bundle {
public:
    static Bundle& mainBundle();

    QString resourcePath() const { return path_; }
    void setResourcePath(const QString& path) { path_ = path; }

    // The path of resource `name` of type `type` ("html", "ui", "png"...), or empty if missing.
    QString pathForResource(const QString& name, const QString& type) const;

private:
    explicit Bundle(QString path) : path_(std::move(path)) {}
    QString path_;
};

}  // namespace platform

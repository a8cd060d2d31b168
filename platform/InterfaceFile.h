#pragma once

#include <QHash>
#include <QString>
#include <functional>

namespace platform {

class View;
class Control;
class ViewController;

// Binds the objects of a loaded interface file to its owner.
//
// Outlets are widgets found by their object name. Actions come from a control's dynamic property
// "action" (e.g. "boost:") and are sent on the control's "controlEvent" property
// ("touchUpInside" or "valueChanged"; by default touchUpInside for buttons and valueChanged for
// sliders). A picker whose "dataSource" / "delegate" property is "owner" gets the owner as its
// data source / delegate.
class InterfaceWiring {
public:
    explicit InterfaceWiring(View* root) : root_(root) {}

    // Sets `outlet` to the view named `name`, when there is one of type T.
    template <typename T>
    void outlet(const QString& name, T*& field) {
        field = qobject_cast<T*>(findView(name));
        if (!field) reportMissingOutlet(name, T::staticMetaObject.className());
    }
    void action(const QString& name, std::function<void(Control* sender)> handler);

    View* findView(const QString& name) const;
    std::function<void(Control*)> actionNamed(const QString& name) const;

private:
    void reportMissingOutlet(const QString& name, const char* typeName) const;

    View* root_;
    QHash<QString, std::function<void(Control*)>> actions_;
};

// Loads the interface file `name` (".ui" in the main bundle) with `owner` as its owner: builds the
// views at their absolute geometry in points, then connects outlets, actions and picker wiring.
// Returns the root view, or null (with a log line) when the file is missing or unreadable.
View* loadInterfaceFile(const QString& name, ViewController* owner);

}  // namespace platform

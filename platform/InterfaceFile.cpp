// Interface files are Qt Designer .ui files in the main bundle ("<name>.ui"), laid out by hand:
//
//  - The top-level widget is a "View"; the other widgets are "View", "Label", "ImageView",
//    "Button", "Slider" or "PickerView" (other class names fall back to Qt's own widgets).
//    Geometry is absolute, in points; no Qt layouts. The root's geometry gives its size.
//  - Properties are the classes' Qt properties: userInteractionEnabled, backgroundColor,
//    autoresizingMask; Label text, textColor, textAlignment, textFont; ImageView imageName;
//    Button title; Slider minimumValue, maximumValue, value (<double>; put minimum and maximum
//    before value, since value is clamped when set), continuous.
//  - Outlets are found by the widgets' object names.
//  - A control's dynamic string property "action" names a handler that the owner registers in
//    connectActions() (e.g. "boost:"); "controlEvent" is "touchUpInside" or "valueChanged"
//    (default: touchUpInside for buttons, valueChanged for sliders).
//  - A picker's dynamic string properties "dataSource" and "delegate" set to "owner" make the
//    file's owner its data source and delegate.
#include "platform/InterfaceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <memory>

#include "platform/Bundle.h"
#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/PickerView.h"
#include "platform/Slider.h"
#include "platform/ViewController.h"

namespace platform {

namespace {

// Builds our view classes for the class names of the file.
class InterfaceLoader : public QUiLoader {
public:
    // Our files use only our own classes and Qt's widgets. QUiLoader loads every Designer
    // plugin under the library paths as it is constructed (one pulls in Qt Quick), which
    // would only slow the start down: construct it with no library paths.
    static std::unique_ptr<InterfaceLoader> make() {
        const QStringList libraryPaths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        std::unique_ptr<InterfaceLoader> loader(new InterfaceLoader);
        QCoreApplication::setLibraryPaths(libraryPaths);
        loader->clearPluginPaths();
        return loader;
    }

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* widget = createView(className, parent);
        if (!widget) return QUiLoader::createWidget(className, parent, name);
        widget->setObjectName(name);
        return widget;
    }

private:
    static QWidget* createView(const QString& className, QWidget* parent) {
        const Rect none;
        if (className == QLatin1String("View")) return new View(none, parent);
        if (className == QLatin1String("Label")) return new Label(none, parent);
        if (className == QLatin1String("ImageView")) return new ImageView(none, parent);
        if (className == QLatin1String("Button")) return new Button(none, parent);
        if (className == QLatin1String("Slider")) return new Slider(none, parent);
        if (className == QLatin1String("PickerView")) return new PickerView(none, parent);
        return nullptr;
    }
};

// The root and every view below it.
std::vector<View*> allViews(View* root) {
    std::vector<View*> views{root};
    const QList<View*> below = root->findChildren<View*>();
    views.insert(views.end(), below.begin(), below.end());
    return views;
}

bool controlEventNamed(const QString& name, ControlEvent& event) {
    if (name == QLatin1String("touchUpInside")) {
        event = ControlEvent::TouchUpInside;
        return true;
    }
    if (name == QLatin1String("valueChanged")) {
        event = ControlEvent::ValueChanged;
        return true;
    }
    return false;
}

void connectFileActions(const std::vector<View*>& views, const InterfaceWiring& wiring,
                        const QString& file) {
    for (View* view : views) {
        auto* control = qobject_cast<Control*>(view);
        if (!control) continue;
        const QString actionName = control->property("action").toString();
        if (actionName.isEmpty()) continue;
        auto handler = wiring.actionNamed(actionName);
        if (!handler) {
            log(QStringLiteral("Interface file %1: %2 has no action \"%3\"; ignored")
                    .arg(file, control->objectName(), actionName));
            continue;
        }
        ControlEvent event = qobject_cast<Slider*>(control) ? ControlEvent::ValueChanged
                                                            : ControlEvent::TouchUpInside;
        const QVariant eventName = control->property("controlEvent");
        if (eventName.isValid() && !controlEventNamed(eventName.toString(), event))
            log(QStringLiteral("Interface file %1: unknown control event \"%2\" on %3")
                    .arg(file, eventName.toString(), control->objectName()));
        control->addTarget(std::move(handler), event);
    }
}

void connectPickers(const std::vector<View*>& views, ViewController* owner, const QString& file) {
    for (View* view : views) {
        auto* picker = qobject_cast<PickerView*>(view);
        if (!picker) continue;
        const bool ownerIsSource = picker->property("dataSource").toString() == "owner";
        const bool ownerIsDelegate = picker->property("delegate").toString() == "owner";
        if (ownerIsSource) {
            auto* source = dynamic_cast<PickerViewDataSource*>(owner);
            if (!source)
                log(QStringLiteral("Interface file %1: the owner is no picker data source")
                        .arg(file));
            picker->setDataSource(source);
        }
        if (ownerIsDelegate) {
            auto* delegate = dynamic_cast<PickerViewDelegate*>(owner);
            if (!delegate)
                log(QStringLiteral("Interface file %1: the owner is no picker delegate").arg(file));
            picker->setDelegate(delegate);
        }
    }
}

}  // namespace

void InterfaceWiring::action(const QString& name, std::function<void(Control* sender)> handler) {
    actions_.insert(name, std::move(handler));
}

View* InterfaceWiring::findView(const QString& name) const {
    if (!root_ || name.isEmpty()) return nullptr;
    if (root_->objectName() == name) return root_;
    return root_->findChild<View*>(name);
}

std::function<void(Control*)> InterfaceWiring::actionNamed(const QString& name) const {
    return actions_.value(name);
}

void InterfaceWiring::reportMissingOutlet(const QString& name, const char* typeName) const {
    log(QStringLiteral("Interface file: no %1 named \"%2\" for its outlet")
            .arg(QLatin1String(typeName), name));
}

View* loadInterfaceFile(const QString& name, ViewController* owner) {
    const QString path = Bundle::mainBundle().pathForResource(name, QStringLiteral("ui"));
    if (path.isEmpty()) {
        log(QStringLiteral("Interface file %1.ui not found in %2")
                .arg(name, Bundle::mainBundle().resourcePath()));
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Interface file %1 cannot be read: %2").arg(path, file.errorString()));
        return nullptr;
    }

    const std::unique_ptr<InterfaceLoader> loader = InterfaceLoader::make();
    loader->setWorkingDirectory(QFileInfo(path).dir());  // images named in the file: the bundle's
    QWidget* widget = loader->load(&file);
    auto* root = qobject_cast<View*>(widget);
    if (!root) {
        log(QStringLiteral("Interface file %1 not loaded: %2")
                .arg(path, widget ? QStringLiteral("its top-level widget is no View")
                                  : loader->errorString()));
        delete widget;
        return nullptr;
    }

    root->syncFrameFromGeometry();  // the frames of the whole tree, from the file's geometry
    const std::vector<View*> views = allViews(root);

    InterfaceWiring wiring(root);
    if (owner) {
        owner->connectOutlets(wiring);
        owner->connectActions(wiring);
    }
    connectFileActions(views, wiring, name);
    connectPickers(views, owner, name);
    return root;
}

}  // namespace platform

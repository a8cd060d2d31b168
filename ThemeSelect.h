#pragma once

#include <QString>

#include "Common/AdViewControllerDelegate.h"
#include "platform/ViewController.h"

class AdViewController;

// The tips screen: the tips page in a web view under a title, with a Done button and a banner
// strip of its own. One layout for every device: a column 320 points wide.
class ThemeSelect : public platform::ViewController, public AdViewControllerDelegate {
    Q_OBJECT
public:
    // The screen's view comes from the interface file `nibName` of the main bundle.
    explicit ThemeSelect(const QString& nibName);

    void viewDidLoad() override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

    // The Done button's action: dismisses the modal presentation the screen is part of.
    void done();

    void adViewControllerDidReceiveAd(platform::Size size) override;

    // For inspection: the banner host made by the last viewDidLoad.
    AdViewController* bannerHost() const { return addView; }

    static inline const QString screenTitle = QStringLiteral("dOR Ezedaro Dare");

private:
    AdViewController* addView = nullptr;  // held by the screen's view, as its subview
};

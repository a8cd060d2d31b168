#include "AppDescriptor.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
    // The loop creates the delegate and runs until the application quits.
    return platform::applicationMain(argc, argv, appDescriptor());
}

'''python-dbusmock's upower template, with the display device a battery from the very first
answer: "State" (UPower's number), "Percentage" and "IsPresent" come from the parameters.

Lets a test start a service that already reports a level, without a change signal after it.
'''

import dbus

import dbusmock
from dbusmock.templates import upower as _upower
from dbusmock.templates.upower import *  # noqa: F401,F403 (the names and mock methods)


def load(mock, parameters):
    _upower.load(mock, parameters)
    dbusmock.get_object(mock.p_display_dev).UpdateProperties(DEVICE_IFACE, {
        'Type': dbus.UInt32(2),  # battery
        'State': dbus.UInt32(parameters.get('State', 2)),
        'Percentage': dbus.Double(parameters.get('Percentage', 50.0)),
        'IsPresent': dbus.Boolean(parameters.get('IsPresent', True)),
    })

"""The desktop's settings portal (org.freedesktop.portal.Settings on
org.freedesktop.portal.Desktop) on the session bus, with one setting: "org.freedesktop.appearance"
"color-scheme", a uint32 (0 no preference, 1 dark, 2 light). A test changes it, as the desktop
would, with an extra method, which sends the portal's SettingChanged signal:
  gdbus call --session --dest org.freedesktop.portal.Desktop \
    --object-path /org/freedesktop/portal/desktop --method org.quill.TestPortal.Set 1
With --older it is a portal from before ReadOne: it has Read alone, whose value is wrapped in one
variant more. With --silent it never answers a read, as a portal that hangs. Prints "ready" once
it owns its name.
Usage: settings_portal.py COLOR_SCHEME [--older | --silent]"""
import sys

from gi.repository import Gio, GLib

PATH = '/org/freedesktop/portal/desktop'
NAME = 'org.freedesktop.portal.Desktop'
SETTINGS = 'org.freedesktop.portal.Settings'
NAMESPACE = 'org.freedesktop.appearance'
KEY = 'color-scheme'
older = '--older' in sys.argv[2:]
silent = '--silent' in sys.argv[2:]
held = []  # the reads a silent portal never answers
INTERFACES = Gio.DBusNodeInfo.new_for_xml('''
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>
    %s
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.quill.TestPortal">
    <method name="Set"><arg type="u" direction="in"/></method>
  </interface>
</node>''' % ('' if older else '''
    <method name="ReadOne">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>''')).interfaces

scheme = int(sys.argv[1])


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global scheme
    if method in ('Read', 'ReadOne') and silent:
        held.append(invocation)
    elif method in ('Read', 'ReadOne'):
        space, key = parameters.unpack()
        if (space, key) != (NAMESPACE, KEY):
            invocation.return_dbus_error('org.freedesktop.portal.Error.NotFound',
                                         'Requested setting not found')
            return
        value = GLib.Variant('u', scheme)
        if method == 'Read':
            value = GLib.Variant('v', value)
        invocation.return_value(GLib.Variant('(v)', (value,)))
    elif method == 'Set':
        (scheme,) = parameters.unpack()
        connection.emit_signal(None, PATH, SETTINGS, 'SettingChanged',
                               GLib.Variant('(ssv)', (NAMESPACE, KEY, GLib.Variant('u', scheme))))
        invocation.return_value(None)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant('u', 1 if older else 2)


def on_bus(connection, name):
    for interface in INTERFACES:
        connection.register_object(PATH, interface, on_call, on_property, None)


def on_name(connection, name):
    print('ready', flush=True)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name,
                 lambda *_: sys.exit('lost the name ' + NAME))
GLib.MainLoop().run()

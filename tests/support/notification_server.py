"""A recording desktop notification server (org.freedesktop.Notifications) on the session bus:
one JSON line per Notify and CloseNotification call to the record file, written as the call
arrives. A test plays the user's click on a notification with an extra method, which sends the
server's ActionInvoked signal:
  gdbus call --session --dest org.freedesktop.Notifications \
    --object-path /org/freedesktop/Notifications --method org.quill.TestRecorder.Click ID
and plays a slow server with Hold, after which Notify calls are recorded but answered only at
Release. Prints "ready" once it owns its name. Usage: notification_server.py RECORD_FILE"""
import json
import sys

from gi.repository import Gio, GLib

PATH = '/org/freedesktop/Notifications'
NAME = 'org.freedesktop.Notifications'
INTERFACES = Gio.DBusNodeInfo.new_for_xml('''
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
  <interface name="org.quill.TestRecorder">
    <method name="Click"><arg type="u" direction="in"/></method>
    <method name="Hold"/>
    <method name="Release"/>
  </interface>
</node>''').interfaces

record = open(sys.argv[1], 'a', buffering=1)
last_id = 0
held = None  # the Notify calls waiting for Release, while holding


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id, held
    if method == 'GetCapabilities':
        invocation.return_value(GLib.Variant('(as)', (['actions', 'body'],)))
    elif method == 'GetServerInformation':
        invocation.return_value(GLib.Variant('(ssss)', ('recorder', 'quill tests', '1', '1.2')))
    elif method == 'Notify':
        app, replaces, _icon, summary, body, actions, _hints, _timeout = parameters.unpack()
        if replaces == 0:
            last_id += 1
        nid = replaces or last_id
        record.write(json.dumps({'call': 'Notify', 'id': nid, 'app': app, 'summary': summary,
                                 'body': body, 'actions': actions}) + '\n')
        if held is None:
            invocation.return_value(GLib.Variant('(u)', (nid,)))
        else:
            held.append((invocation, nid))
    elif method == 'CloseNotification':
        (nid,) = parameters.unpack()
        record.write(json.dumps({'call': 'CloseNotification', 'id': nid}) + '\n')
        invocation.return_value(None)
        connection.emit_signal(None, PATH, NAME, 'NotificationClosed', GLib.Variant('(uu)', (nid, 3)))
    elif method == 'Click':
        (nid,) = parameters.unpack()
        connection.emit_signal(None, PATH, NAME, 'ActionInvoked',
                               GLib.Variant('(us)', (nid, 'default')))
        invocation.return_value(None)
    elif method == 'Hold':
        held = held or []
        invocation.return_value(None)
    elif method == 'Release':
        for waiting, nid in held or []:
            waiting.return_value(GLib.Variant('(u)', (nid,)))
        held = None
        invocation.return_value(None)


def on_bus(connection, _name):
    for interface in INTERFACES:
        connection.register_object(PATH, interface, on_call, None, None)


def on_name(_connection, _name):
    print('ready', flush=True)


def on_lost(_connection, _name):
    print('the name ' + NAME + ' is taken', flush=True)
    loop.quit()


loop = GLib.MainLoop()
Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, on_bus, on_name,
                 on_lost)
loop.run()

#!/usr/bin/python3
# A StatusNotifierWatcher with no host until it gets SIGUSR1: the case of a
# watcher whose items nobody shows (a watcher running without its panel),
# which xfce4-panel, being both, cannot make. It lists the items registered
# with it; SIGUSR1 says a host came, as a panel starting would. With
# --host it has one from the start. With --mute it is a hostile one: it
# never answers Properties.Get, and says a host came every 200 ms.
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.items = []
        self.host = "--host" in sys.argv
        self.unanswered = []

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierItem(self, service):
        if service not in self.items:
            self.items.append(service)
        self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        if "--mute" in sys.argv:
            self.unanswered.append((reply, error))  # never called
        else:
            reply(self.GetAll(interface)[name])

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.host),
            "ProtocolVersion": dbus.Int32(0),
        }


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    loop = GLib.MainLoop()

    def host_comes():
        watcher.host = True
        watcher.StatusNotifierHostRegistered()
        return True

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, host_comes)
    if "--mute" in sys.argv:
        GLib.timeout_add(200, lambda: watcher.StatusNotifierHostRegistered() or True)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    name = dbus.service.BusName(WATCHER, bus)  # noqa: F841 (held while the loop runs)
    loop.run()


main()

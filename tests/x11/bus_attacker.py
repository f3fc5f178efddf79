#!/usr/bin/python3
# Hostile peers of the clock on a session bus, for the bus-attack table and
# its benchmark. One mode per run:
#   silent PATH       a "bus" at unix socket PATH that accepts and never answers
#   full PATH|tcp     a "bus" at unix socket PATH, or on a port of 127.0.0.1,
#                     whose listen backlog is full and never accepted from:
#                     a blocking connect there waits; prints "address ADDRESS"
#   attack KIND N     one attack on the clock's item, on $DBUS_SESSION_BUS_ADDRESS;
#                     prints "done SECONDS" once the clock has answered after it
import socket
import sys
import time

WATCHER = "org.kde.StatusNotifierWatcher"


def silent(path):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(64)
    print("listening", flush=True)
    held = []
    while True:
        connection, _ = server.accept()
        held.append(connection)  # kept open, never read


def full(where):
    # A backlog of 0 holds one connection that is never accepted; more are
    # tried so that it is full whatever the kernel counts. Unix connects
    # beyond it fail at once without blocking, TCP ones keep sending SYNs.
    family = socket.AF_INET if where == "tcp" else socket.AF_UNIX
    server = socket.socket(family, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0) if where == "tcp" else where)
    server.listen(0)
    held = []
    for _ in range(4):
        client = socket.socket(family, socket.SOCK_STREAM)
        client.setblocking(False)
        try:
            client.connect(server.getsockname())
        except (BlockingIOError, InterruptedError):
            pass
        held.append(client)
    time.sleep(0.2)  # the TCP handshakes made while there was room
    if where == "tcp":
        address = "tcp:host=127.0.0.1,port=%d" % server.getsockname()[1]
    else:
        address = "unix:path=" + where
    print("address " + address, flush=True)
    while True:
        time.sleep(3600)


def clock_names(bus):
    import dbus
    driver = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for name in driver.ListNames(dbus_interface="org.freedesktop.DBus"):
        if str(name).startswith("org.kde.StatusNotifierItem-"):
            owner = driver.GetNameOwner(name, dbus_interface="org.freedesktop.DBus")
            return str(name), str(owner)
    raise SystemExit("no item on the bus")


def attack(kind, count):
    import dbus
    import dbus.lowlevel as low
    bus = dbus.SessionBus()
    item, unique = clock_names(bus)
    menu = "com.canonical.dbusmenu"

    def call(member, signature, *args):
        message = low.MethodCallMessage(item, "/MenuBar", menu, member)
        message.append(*args, signature=signature)
        return message

    messages = []  # made first, then sent at once, so the attack is short

    def send(message):
        messages.append(message)

    def ping(timeout=120):
        # Answered once everything sent before it has been handled.
        bus.call_blocking(item, "/MenuBar", dbus.PROPERTIES_IFACE, "Get", "ss",
                          (menu, "Version"), timeout=timeout)

    if kind == "eventgroup":
        events = [(dbus.Int32(2), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))] * count
        send(call("EventGroup", "a(isvu)", events))
    elif kind == "events":
        for _ in range(count):
            send(call("Event", "isvu", 2, "clicked", dbus.Int32(0, variant_level=1), 0))
    elif kind == "click":  # one item, by its id
        send(call("Event", "isvu", count, "clicked", dbus.Int32(0, variant_level=1), 0))
    elif kind == "oversized":
        send(call("GetGroupProperties", "aias", [1] * count, []))
    elif kind == "group-properties":
        # Ids of items that are there (0 to 4), so that every one is looked at.
        send(call("GetGroupProperties", "aias", [i % 5 for i in range(count)],
                  ["name-%d" % i for i in range(count * 2 // 3)]))
    elif kind == "flood":
        for _ in range(count):
            send(call("GetLayout", "iias", 0, -1, []))
    elif kind == "about-to-show":
        for _ in range(count):
            send(call("AboutToShow", "i", 0))
    elif kind == "about-to-show-group":
        send(call("AboutToShowGroup", "ai", [0] * count))
    elif kind == "forged":
        driver = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        watcher = str(driver.GetNameOwner(WATCHER, dbus_interface="org.freedesktop.DBus"))
        for i in range(count):
            signal_message = low.SignalMessage("/org/freedesktop/DBus", "org.freedesktop.DBus",
                                               "NameOwnerChanged")
            signal_message.set_destination(unique)
            gone = i % 2 == 0
            signal_message.append(WATCHER, watcher if gone else "", "" if gone else watcher,
                                  signature="sss")
            send(signal_message)
    else:
        raise SystemExit("no such attack: " + kind)
    print("sending", flush=True)
    start = time.monotonic()
    for message in messages:
        bus.send_message(message)
    bus.flush()
    try:
        ping()
        print("done %.3f" % (time.monotonic() - start), flush=True)
    except dbus.exceptions.DBusException as error:
        print("unanswered %.3f %s" % (time.monotonic() - start, error.get_dbus_name()), flush=True)


def main():
    mode = sys.argv[1]
    if mode == "silent":
        silent(sys.argv[2])
    elif mode == "full":
        full(sys.argv[2])
    elif mode == "attack":
        attack(sys.argv[2], int(sys.argv[3]))
    else:
        raise SystemExit("usage: bus_attacker.py silent PATH | full PATH|tcp | attack KIND N")


main()

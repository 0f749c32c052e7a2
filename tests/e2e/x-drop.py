#!/usr/bin/env python3
"""Drops files on the window under a point of the X screen, as a file
manager does (the XDND protocol, version 5), for the end-to-end tests.
Usage: x-drop.py X Y FILE...   (root coordinates; Unix paths)"""
import ctypes
import ctypes.util
import sys
import time
import urllib.parse

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
Window = Atom = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = Atom
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XCreateSimpleWindow.restype = Window
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window)]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
                                   ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, Atom, Window, ctypes.c_ulong]
x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                ctypes.c_int]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFree.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE, SELECTION_REQUEST, SELECTION_NOTIFY = 33, 30, 31


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5)]


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", Window), ("requestor", Window), ("selection", Atom),
                ("target", Atom), ("property", Atom), ("time", ctypes.c_ulong)]


class SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", Window), ("selection", Atom), ("target", Atom),
                ("property", Atom), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("request", SelectionRequest),
                ("pad", ctypes.c_long * 24)]


def main():
    x, y, files = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("x-drop: no X display")
    atom = lambda name: x11.XInternAtom(display, name.encode(), 0)
    root = x11.XDefaultRootWindow(display)
    uri_list = atom("text/uri-list")
    data = "".join("file://" + urllib.parse.quote(f) + "\r\n" for f in files).encode()

    # The deepest window under the point that takes drops.
    target, window = 0, root
    while window:
        if has_property(display, window, atom("XdndAware")):
            target = window
        cx, cy, child = ctypes.c_int(), ctypes.c_int(), Window()
        x11.XTranslateCoordinates(display, root, window, x, y, ctypes.byref(cx), ctypes.byref(cy), ctypes.byref(child))
        window = child.value
    if not target:
        sys.exit("x-drop: no window takes drops at %d,%d" % (x, y))

    source = x11.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    x11.XSetSelectionOwner(display, atom("XdndSelection"), source, 0)

    def send(name, l1=0, l2=0, l3=0, l4=0):
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = target
        event.client.message_type = atom(name)
        event.client.format = 32
        event.client.l[:] = [source, l1, l2, l3, l4]
        x11.XSendEvent(display, target, 0, 0, ctypes.byref(event))
        x11.XFlush(display)

    def wait_for(name, seconds=5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while x11.XPending(display):
                event = Event()
                x11.XNextEvent(display, ctypes.byref(event))
                if event.type == SELECTION_REQUEST:
                    answer(display, event.request, uri_list, data)
                elif event.type == CLIENT_MESSAGE and event.client.message_type == atom(name):
                    return event.client
            time.sleep(0.01)
        sys.exit("x-drop: no %s from the window" % name)

    send("XdndEnter", 5 << 24, uri_list)
    send("XdndPosition", 0, (x << 16) | y, 0, atom("XdndActionCopy"))
    status = wait_for("XdndStatus")
    if not status.l[1] & 1:
        send("XdndLeave")
        sys.exit("x-drop: the window refuses the drop")
    send("XdndDrop", 0, 0)
    wait_for("XdndFinished")


def has_property(display, window, name_atom):
    kind, fmt, count, after, value = Atom(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    x11.XGetWindowProperty(display, window, name_atom, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                           ctypes.byref(count), ctypes.byref(after), ctypes.byref(value))
    if value.value:
        x11.XFree(value)
    return kind.value != 0


# Hands the file list to the window that asks for it.
def answer(display, request, uri_list, data):
    reply = Event()
    notify = ctypes.cast(ctypes.byref(reply), ctypes.POINTER(SelectionNotify)).contents
    notify.type = SELECTION_NOTIFY
    notify.requestor, notify.selection, notify.target, notify.time = (request.requestor, request.selection,
                                                                      request.target, request.time)
    notify.property = 0
    if request.target == uri_list:
        x11.XChangeProperty(display, request.requestor, request.property, uri_list, 8, 0, data, len(data))
        notify.property = request.property
    x11.XSendEvent(display, request.requestor, 0, 0, ctypes.byref(reply))
    x11.XFlush(display)


main()

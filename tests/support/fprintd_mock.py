'''A small fprintd for tests: the Manager and one fingerprint device.

Parameters (all optional):
  device          bool, default true: whether a device exists
  enrolled        list of finger names, default ["right-index-finger"]
  verify_result   text, default "verify-match": the VerifyStatus a VerifyStart is
                  answered with (done = true); "" answers nothing, the finger never comes
  claim_error     D-Bus error name Claim fails with, default "" (Claim works)

Tests change these at run time through org.freedesktop.DBus.Mock on the Manager
object (SetDevicePresent, SetEnrolledFingers, SetVerifyResult, SetClaimError,
SetVanishOnVerify, RestoreName) and read the device calls with GetDeviceCalls.
'''

import dbus
from gi.repository import GLib

from dbusmock import MOCK_IFACE, mockobject

BUS_NAME = 'net.reactivated.Fprint'
MAIN_OBJ = '/net/reactivated/Fprint/Manager'
MAIN_IFACE = 'net.reactivated.Fprint.Manager'
SYSTEM_BUS = True

DEVICE_IFACE = 'net.reactivated.Fprint.Device'
DEVICE_PATH = '/net/reactivated/Fprint/Device/0'
ERROR = 'net.reactivated.Fprint.Error.'

STATE = {}


def fail(name, text):
    raise dbus.exceptions.DBusException(text, name=ERROR + name)


def load(mock, parameters):
    STATE.clear()
    STATE.update({
        'device': bool(parameters.get('device', True)),
        'enrolled': [str(f) for f in parameters.get('enrolled', ['right-index-finger'])],
        'verify_result': str(parameters.get('verify_result', 'verify-match')),
        'claim_error': str(parameters.get('claim_error', '')),
        'vanish_on_verify': False,
        'claimed': False,
        'verifying': False,
        'calls': [],
    })
    mock.AddObject(DEVICE_PATH, DEVICE_IFACE, {
        'name': dbus.String('Mock Fingerprint Sensor'),
        'num-enroll-stages': dbus.Int32(5),
        'scan-type': dbus.String('press'),
    }, [])


# Manager

@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='ao')
def GetDevices(self):
    return [dbus.ObjectPath(DEVICE_PATH)] if STATE['device'] else []


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='o')
def GetDefaultDevice(self):
    if not STATE['device']:
        fail('NoSuchDevice', 'No devices available')
    return dbus.ObjectPath(DEVICE_PATH)


# Device

@dbus.service.method(DEVICE_IFACE, in_signature='s', out_signature='as')
def ListEnrolledFingers(self, username):
    STATE['calls'].append('ListEnrolledFingers')
    if not STATE['enrolled']:
        fail('NoEnrolledPrints', 'Failed to discover prints')
    return STATE['enrolled']


@dbus.service.method(DEVICE_IFACE, in_signature='s', out_signature='')
def Claim(self, username):
    STATE['calls'].append('Claim')
    if STATE['claim_error']:
        raise dbus.exceptions.DBusException('Claim refused', name=STATE['claim_error'])
    if STATE['claimed']:
        fail('AlreadyInUse', 'Device was already claimed')
    STATE['claimed'] = True


@dbus.service.method(DEVICE_IFACE, in_signature='', out_signature='')
def Release(self):
    STATE['calls'].append('Release')
    if not STATE['claimed']:
        fail('ClaimDevice', 'Device was not claimed before use')
    STATE['claimed'] = False
    STATE['verifying'] = False


@dbus.service.method(DEVICE_IFACE, in_signature='s', out_signature='')
def VerifyStart(self, finger):
    STATE['calls'].append('VerifyStart')
    if not STATE['claimed']:
        fail('ClaimDevice', 'Device was not claimed before use')
    if STATE['verifying']:
        fail('AlreadyInUse', 'Verification already in progress')
    if not STATE['enrolled']:
        fail('NoEnrolledPrints', 'No fingerprints enrolled')
    STATE['verifying'] = True
    device = mockobject.objects[DEVICE_PATH]
    if STATE['vanish_on_verify']:
        def vanish():
            device.connection.release_name(BUS_NAME)
            return False
        GLib.timeout_add(50, vanish)
        return
    result = STATE['verify_result']
    if result:
        def answer():
            if STATE['verifying']:
                device.EmitSignal(DEVICE_IFACE, 'VerifyStatus', 'sb', [result, True])
            return False
        GLib.timeout_add(50, answer)


@dbus.service.method(DEVICE_IFACE, in_signature='', out_signature='')
def VerifyStop(self):
    STATE['calls'].append('VerifyStop')
    if not STATE['verifying']:
        fail('NoActionInProgress', 'No verification in progress')
    STATE['verifying'] = False


# Control of the mock by the tests

@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetDevicePresent(self, present):
    STATE['device'] = bool(present)


@dbus.service.method(MOCK_IFACE, in_signature='as', out_signature='')
def SetEnrolledFingers(self, fingers):
    STATE['enrolled'] = [str(f) for f in fingers]


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetVerifyResult(self, result):
    STATE['verify_result'] = str(result)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetClaimError(self, name):
    STATE['claim_error'] = str(name)


@dbus.service.method(MOCK_IFACE, in_signature='b', out_signature='')
def SetVanishOnVerify(self, vanish):
    STATE['vanish_on_verify'] = bool(vanish)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='bb')
def GetDeviceState(self):
    return (STATE['claimed'], STATE['verifying'])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def GetDeviceCalls(self):
    '''The device methods called so far, in order.'''
    return STATE['calls']


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def ClearDeviceCalls(self):
    STATE['calls'] = []


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def RestoreName(self):
    '''Takes the well-known name back after a vanish (call through the unique name).'''
    STATE['claimed'] = False
    STATE['verifying'] = False
    STATE['vanish_on_verify'] = False
    self.connection.request_name(BUS_NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)

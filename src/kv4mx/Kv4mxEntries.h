/*
 * Holds one preprocessor list and defines no function or data, so including it generates nothing
 * until some code expands KV4MX_ENTRIES. That code defines a three-argument macro of its own and
 * passes its name as X; the preprocessor then writes that macro out once per row, in list order.
 * The rows carry no return type, so the macro passed in has to supply one that suits all of them.
 * kv4mx.h comes first because rows use kv4mx_cardinfo and kv4mx_range, which must be declared
 * wherever the parameter lists are expanded. An added, removed or changed row reaches each
 * expansion when its source is recompiled.
 */
#pragma once

// Every entry of the driver library, once: X(name, (parameters), (arguments)).
// The interface, the library loader, the in-process simulator and the test recorder are all
// generated from this one list, so they cannot drift apart.

#include "kv4mx/kv4mx.h"

// Both lists keep their own parentheses, so their commas don't split them and X receives exactly
// three arguments. With a body of "return name args;", the kv4mx_reset row becomes "return
// kv4mx_reset (module);", and the empty lists of kv4mx_open_all still give a valid call,
// "kv4mx_open_all ()". Arguments must repeat the parameter names in the same order: swapping accel
// and decel, both uint32_t, would compile and pass wrong values. Only spaces separate rows, so X
// supplies any semicolon or comma. Each line but the last must end in its backslash, and a //
// comment inside would swallow the rows after it.
#define KV4MX_ENTRIES(X)                                                                           \
    X(kv4mx_scan, (int16_t * count, int16_t reserved), (count, reserved))                          \
    X(kv4mx_get_cardinfo, (int32_t scan_index, kv4mx_cardinfo * info, int16_t reserved),           \
      (scan_index, info, reserved))                                                                \
    X(kv4mx_open_all, (), ())                                                                      \
    X(kv4mx_close_all, (), ())                                                                     \
    X(kv4mx_reset, (uint8_t module), (module))                                                     \
    X(kv4mx_get_range_settings, (uint8_t module, uint16_t axis, kv4mx_range * range),              \
      (module, axis, range))                                                                       \
    X(kv4mx_set_pulse_mode,                                                                        \
      (uint8_t module, uint16_t axis, uint16_t mode, uint16_t level, uint16_t direction),          \
      (module, axis, mode, level, direction))                                                      \
    X(kv4mx_set_encoder_mode, (uint8_t module, uint16_t axis, uint16_t mode, uint16_t reserved),   \
      (module, axis, mode, reserved))                                                              \
    X(kv4mx_set_limit_sensor, (uint8_t module, uint16_t axis, uint16_t logic, uint16_t reserved),  \
      (module, axis, logic, reserved))                                                             \
    X(kv4mx_set_inp, (uint8_t module, uint16_t axis, uint16_t enable, uint16_t logic),             \
      (module, axis, enable, logic))                                                               \
    X(kv4mx_set_alarm, (uint8_t module, uint16_t axis, uint16_t enable, uint16_t logic),           \
      (module, axis, enable, logic))                                                               \
    X(kv4mx_servo_on, (uint8_t module, uint16_t axis, uint16_t on, uint16_t reserved),             \
      (module, axis, on, reserved))                                                                \
    X(kv4mx_set_filter,                                                                            \
      (uint8_t module, uint16_t axis, uint16_t enable, uint16_t signals, uint16_t delay),          \
      (module, axis, enable, signals, delay))                                                      \
    X(kv4mx_set_softlimit,                                                                         \
      (uint8_t module, uint16_t axis, uint16_t enable, uint16_t source, int32_t plus,              \
       int32_t minus),                                                                             \
      (module, axis, enable, source, plus, minus))                                                 \
    X(kv4mx_set_home_cfg,                                                                          \
      (uint8_t module, uint16_t axis, uint16_t home_logic, uint16_t near_home_logic,               \
       uint16_t index_logic, uint16_t home_mode, uint16_t reserved),                               \
      (module, axis, home_logic, near_home_logic, index_logic, home_mode, reserved))               \
    X(kv4mx_home_start,                                                                            \
      (uint8_t module, uint16_t axis, uint32_t start_speed, uint32_t accel, uint32_t decel,        \
       uint32_t drive_speed, uint32_t home_speed, uint32_t reserved),                              \
      (module, axis, start_speed, accel, decel, drive_speed, home_speed, reserved))                \
    X(kv4mx_velocity_move,                                                                         \
      (uint8_t module, uint16_t axis, uint32_t start_speed, uint32_t drive_speed, uint32_t accel,  \
       uint16_t direction),                                                                        \
      (module, axis, start_speed, drive_speed, accel, direction))                                  \
    X(kv4mx_const_move, (uint8_t module, uint16_t axis, uint32_t drive_speed, int32_t pulses),     \
      (module, axis, drive_speed, pulses))                                                         \
    X(kv4mx_t_move,                                                                                \
      (uint8_t module, uint16_t axis, uint32_t start_speed, uint32_t drive_speed, uint32_t accel,  \
       uint32_t decel, int32_t pulses, int16_t offset),                                            \
      (module, axis, start_speed, drive_speed, accel, decel, pulses, offset))                      \
    X(kv4mx_s_move,                                                                                \
      (uint8_t module, uint16_t axis, uint32_t start_speed, uint32_t drive_speed, uint32_t jerk,   \
       uint32_t decel_rate, int32_t pulses, int16_t offset),                                       \
      (module, axis, start_speed, drive_speed, jerk, decel_rate, pulses, offset))                  \
    X(kv4mx_t_change_v,                                                                            \
      (uint8_t module, uint16_t axis, uint32_t drive_speed, uint32_t reserved1,                    \
       uint32_t reserved2),                                                                        \
      (module, axis, drive_speed, reserved1, reserved2))                                           \
    X(kv4mx_change_p, (uint8_t module, uint16_t axis, int32_t pulses), (module, axis, pulses))     \
    X(kv4mx_stop_move, (uint8_t module, uint16_t axis, uint16_t stop_code),                        \
      (module, axis, stop_code))                                                                   \
    X(kv4mx_set_mpg,                                                                               \
      (uint8_t module, uint16_t axis, uint16_t mode, uint32_t ratio, uint32_t drive_speed,         \
       uint32_t max_freq),                                                                         \
      (module, axis, mode, ratio, drive_speed, max_freq))                                          \
    X(kv4mx_t_line2_move,                                                                          \
      (uint8_t module, uint16_t axis1, uint16_t axis2, uint32_t start_speed, uint32_t drive_speed, \
       uint32_t accel, uint32_t decel, int32_t finish1, int32_t finish2, uint32_t reserved1,       \
       uint32_t reserved2),                                                                        \
      (module, axis1, axis2, start_speed, drive_speed, accel, decel, finish1, finish2, reserved1,  \
       reserved2))                                                                                 \
    X(kv4mx_s_line2_move,                                                                          \
      (uint8_t module, uint16_t axis1, uint16_t axis2, uint32_t start_speed, uint32_t drive_speed, \
       uint32_t jerk, uint32_t decel_rate, int32_t finish1, int32_t finish2, uint32_t reserved1,   \
       uint32_t reserved2),                                                                        \
      (module, axis1, axis2, start_speed, drive_speed, jerk, decel_rate, finish1, finish2,         \
       reserved1, reserved2))                                                                      \
    X(kv4mx_t_line3_move,                                                                          \
      (uint8_t module, uint16_t axis1, uint16_t axis2, uint16_t axis3, uint32_t start_speed,       \
       uint32_t drive_speed, uint32_t accel, uint32_t decel, int32_t finish1, int32_t finish2,     \
       int32_t finish3, uint32_t reserved1, uint32_t reserved2),                                   \
      (module, axis1, axis2, axis3, start_speed, drive_speed, accel, decel, finish1, finish2,      \
       finish3, reserved1, reserved2))                                                             \
    X(kv4mx_s_line3_move,                                                                          \
      (uint8_t module, uint16_t axis1, uint16_t axis2, uint16_t axis3, uint32_t start_speed,       \
       uint32_t drive_speed, uint32_t jerk, uint32_t decel_rate, int32_t finish1, int32_t finish2, \
       int32_t finish3, uint32_t reserved1, uint32_t reserved2),                                   \
      (module, axis1, axis2, axis3, start_speed, drive_speed, jerk, decel_rate, finish1, finish2,  \
       finish3, reserved1, reserved2))                                                             \
    X(kv4mx_t_arc2_move,                                                                           \
      (uint8_t module, uint16_t axis1, uint16_t axis2, uint32_t start_speed, uint32_t drive_speed, \
       uint32_t accel, uint16_t direction, int32_t center1, int32_t center2, int32_t finish1,      \
       int32_t finish2, uint32_t reserved1, uint32_t reserved2),                                   \
      (module, axis1, axis2, start_speed, drive_speed, accel, direction, center1, center2,         \
       finish1, finish2, reserved1, reserved2))                                                    \
    X(kv4mx_set_cmdcounter, (uint8_t module, uint16_t axis, int32_t value), (module, axis, value)) \
    X(kv4mx_set_enccounter, (uint8_t module, uint16_t axis, int32_t value), (module, axis, value)) \
    X(kv4mx_get_cmdcounter, (uint8_t module, uint16_t axis, int32_t * value),                      \
      (module, axis, value))                                                                       \
    X(kv4mx_get_enccounter, (uint8_t module, uint16_t axis, int32_t * value),                      \
      (module, axis, value))                                                                       \
    X(kv4mx_get_speed, (uint8_t module, uint16_t axis, int32_t * speed), (module, axis, speed))    \
    X(kv4mx_get_acc, (uint8_t module, uint16_t axis, int32_t * acc), (module, axis, acc))          \
    X(kv4mx_motion_done,                                                                           \
      (uint8_t module, uint16_t axis, uint8_t * done, uint16_t * finish_status),                   \
      (module, axis, done, finish_status))                                                         \
    X(kv4mx_get_di_status, (uint8_t module, uint16_t axis, uint16_t * status),                     \
      (module, axis, status))                                                                      \
    X(kv4mx_get_error_status, (uint8_t module, uint16_t axis, uint16_t * status),                  \
      (module, axis, status))                                                                      \
    X(kv4mx_set_int_factor, (uint8_t module, uint16_t axis, uint16_t factor),                      \
      (module, axis, factor))                                                                      \
    X(kv4mx_get_out1_status, (uint8_t module, uint16_t axis, uint8_t * state),                     \
      (module, axis, state))

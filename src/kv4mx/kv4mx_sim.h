/* The simulated machine around the kv4mx modules: entries the simulator library exports beside
 * the kv4mx ones, so a person (or a test) can actuate the switches, raise an alarm, press the
 * emergency stop, turn the handwheel and tune the servo while the modules run. A maker's driver
 * has none of them; a program resolves them optionally.
 *
 * Same conventions as the kv4mx entries: a signed 16-bit result (0 success, the kv4mx codes
 * otherwise), `module` a slot number, `axis` an axis mask. The modules must be open (-102). */
#ifndef KV4MX_SIM_H
#define KV4MX_SIM_H

#include <stdint.h>

#include "kv4mx/kv4mx.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Inputs, named by their bits of kv4mx_get_di_status. */
#define KV4MX_SIM_LIMIT_PLUS KV4MX_DI_LIMIT_PLUS
#define KV4MX_SIM_LIMIT_MINUS KV4MX_DI_LIMIT_MINUS
#define KV4MX_SIM_EMERGENCY KV4MX_DI_EMERGENCY
#define KV4MX_SIM_ALARM KV4MX_DI_ALARM
#define KV4MX_SIM_HOME KV4MX_DI_HOME
#define KV4MX_SIM_NEAR_HOME KV4MX_DI_NEAR_HOME
#define KV4MX_SIM_INDEX KV4MX_DI_INDEX
#define KV4MX_SIM_INP KV4MX_DI_INP
#define KV4MX_SIM_INPUTS                                                                \
    (KV4MX_DI_LIMIT_PLUS | KV4MX_DI_LIMIT_MINUS | KV4MX_DI_EMERGENCY | KV4MX_DI_ALARM | \
     KV4MX_DI_HOME | KV4MX_DI_NEAR_HOME | KV4MX_DI_INDEX | KV4MX_DI_INP)

/* What an input reads. */
#define KV4MX_SIM_BY_POSITION 0 /* the machine decides: switch positions, the alarm, the servo */
#define KV4MX_SIM_ACTIVE 1      /* reads active whatever the logic and the position */
#define KV4MX_SIM_INACTIVE 2

/* Forces one input of every axis of the mask. Input not one of the bits above, or state not
 * 0..2: -204. A forced input acts at once, as a switch met on the way would. */
KV4MX_API int16_t kv4mx_sim_force_input(uint8_t module, uint16_t axis, uint16_t input,
                                        uint16_t state);
/* The inputs of one axis forced active and those forced inactive, as masks of the bits above. */
KV4MX_API int16_t kv4mx_sim_get_forced(uint8_t module, uint16_t axis, uint16_t* active,
                                       uint16_t* inactive);
/* The machine position of one axis (the place its switches see, in pulses) and the servo's
 * following error (how far the motor trails it, in pulses; 0 with an instant servo). */
KV4MX_API int16_t kv4mx_sim_get_machine(uint8_t module, uint16_t axis, int64_t* position,
                                        int32_t* following_error);
/* Turns the module's handwheel by `detents` clicks (negative: the other way, |detents| at most
 * 10000, else -204): each click sends the MPG ratio's pulses to every axis in MPG mode. */
KV4MX_API int16_t kv4mx_sim_turn_handwheel(uint8_t module, int32_t detents);
/* The servo model of one axis: the encoder follows the command through a first-order lag of
 * `lag_us` microseconds (0: at once), and INP reads active while the following error is
 * within `inp_band` pulses. Both 0..1000000, else -204; the setter acts on every axis of the
 * mask. */
KV4MX_API int16_t kv4mx_sim_get_servo(uint8_t module, uint16_t axis, uint32_t* lag_us,
                                      uint32_t* inp_band);
KV4MX_API int16_t kv4mx_sim_set_servo(uint8_t module, uint16_t axis, uint32_t lag_us,
                                      uint32_t inp_band);

/* Actuates (1) or releases (2) the sensor of every axis of the mask that a healthy machine
 * wires to `input` (one of the input bits above), as a hand on it would, or leaves it to the
 * machine again (0). Unlike a forced input it goes through the wiring: the switches seen by
 * the load, the sensors' levels, and any fault below. Input or state out of range: -204. */
KV4MX_API int16_t kv4mx_sim_actuate(uint8_t module, uint16_t axis, uint16_t input, uint16_t state);
/* The sensors of one axis actuated and released by hand, as masks of the input bits. */
KV4MX_API int16_t kv4mx_sim_get_actuated(uint8_t module, uint16_t axis, uint16_t* actuated,
                                         uint16_t* released);

/* Faults of the machine around an axis, each off at its default. */
#define KV4MX_SIM_FAULT_ENCODER_REVERSED 1 /* 0/1: the encoder counts the other way */
/* Counts per pulse against what the encoder mode gives, in millionths: 1..100000000, 1000000
 * at its default (a wrong gearing otherwise). */
#define KV4MX_SIM_FAULT_ENCODER_RATIO 2
#define KV4MX_SIM_FAULT_LIMITS_SWAPPED 3 /* 0/1: LIMIT+ switch on the LIMIT- input and back */
#define KV4MX_SIM_FAULT_STUCK_ACTIVE 4   /* input bits that always read active */
#define KV4MX_SIM_FAULT_STUCK_INACTIVE 5 /* input bits that never read active */
#define KV4MX_SIM_FAULT_BACKLASH 6       /* play between motor and load, 0..1000000 pulses */
#define KV4MX_SIM_FAULT_STALL_SPEED 7    /* PPS above which the motor loses pulses; 0 never */
#define KV4MX_SIM_FAULT_STALL_ACC 8      /* PPS/s above which it loses pulses; 0 never */
#define KV4MX_SIM_FAULT_STALL_SHARE 9    /* millionths of the pulses lost, 0..1000000 (500000) */
#define KV4MX_SIM_FAULT_HOME_JITTER 10   /* home switch acts within +-J pulses, 0..1000000 */
/* The alarm comes on above this following error (pulses); 0 never. */
#define KV4MX_SIM_FAULT_FOLLOWING_ALARM 11

/* Sets one fault of every axis of the mask, or reads one of one axis. A fault not listed or a
 * value out of its range: -204. Faults belong to the machine: a reset keeps them. */
KV4MX_API int16_t kv4mx_sim_set_fault(uint8_t module, uint16_t axis, uint16_t fault, int32_t value);
KV4MX_API int16_t kv4mx_sim_get_fault(uint8_t module, uint16_t axis, uint16_t fault,
                                      int32_t* value);

#ifdef __cplusplus
}
#endif

/* Every extension entry, once: X(name, (parameters), (arguments)). */
#define KV4MX_SIM_ENTRIES(X)                                                                    \
    X(kv4mx_sim_force_input, (uint8_t module, uint16_t axis, uint16_t input, uint16_t state),   \
      (module, axis, input, state))                                                             \
    X(kv4mx_sim_get_forced,                                                                     \
      (uint8_t module, uint16_t axis, uint16_t * active, uint16_t * inactive),                  \
      (module, axis, active, inactive))                                                         \
    X(kv4mx_sim_get_machine,                                                                    \
      (uint8_t module, uint16_t axis, int64_t * position, int32_t * following_error),           \
      (module, axis, position, following_error))                                                \
    X(kv4mx_sim_turn_handwheel, (uint8_t module, int32_t detents), (module, detents))           \
    X(kv4mx_sim_get_servo,                                                                      \
      (uint8_t module, uint16_t axis, uint32_t * lag_us, uint32_t * inp_band),                  \
      (module, axis, lag_us, inp_band))                                                         \
    X(kv4mx_sim_set_servo, (uint8_t module, uint16_t axis, uint32_t lag_us, uint32_t inp_band), \
      (module, axis, lag_us, inp_band))                                                         \
    X(kv4mx_sim_actuate, (uint8_t module, uint16_t axis, uint16_t input, uint16_t state),       \
      (module, axis, input, state))                                                             \
    X(kv4mx_sim_get_actuated,                                                                   \
      (uint8_t module, uint16_t axis, uint16_t * actuated, uint16_t * released),                \
      (module, axis, actuated, released))                                                       \
    X(kv4mx_sim_set_fault, (uint8_t module, uint16_t axis, uint16_t fault, int32_t value),      \
      (module, axis, fault, value))                                                             \
    X(kv4mx_sim_get_fault, (uint8_t module, uint16_t axis, uint16_t fault, int32_t * value),    \
      (module, axis, fault, value))

#endif /* KV4MX_SIM_H */

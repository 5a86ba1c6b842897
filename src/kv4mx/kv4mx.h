/* kv4mx motion modules: the C entries of a driver library.
 * Every entry returns a signed 16-bit result: 0 success, negative an error code.
 * `module` is the slot number 0..7; `axis` an axis mask (X 1, Y 2, Z 4, U 8). */
#ifndef KV4MX_H
#define KV4MX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
/* Default visibility keeps the entries exported even when the library is built with hidden
   symbols. For other compilers the macro is empty, so the export has to be arranged some other way
   there. */
#define KV4MX_API __attribute__((visibility("default")))
#else
#define KV4MX_API
#endif

/* kv4mx_get_di_status: an axis's drive and input signals, active when set. */
#define KV4MX_DI_DRIVE 0x0001       /* DRV: a drive is running */
/* Each signal has a bit of its own and several can be set at once, so test a status with a mask
   and not with ==. The KV4MX_SIM_ input names are defined from these bits, so a changed value here
   moves the simulator's inputs too. */
#define KV4MX_DI_LIMIT_PLUS 0x0002  /* LMT+ */
#define KV4MX_DI_LIMIT_MINUS 0x0004 /* LMT- */
#define KV4MX_DI_EMERGENCY 0x0008   /* EMG */
#define KV4MX_DI_ALARM 0x0010       /* ALM: the servo amplifier's alarm */
#define KV4MX_DI_HOME 0x0020        /* ORG */
#define KV4MX_DI_NEAR_HOME 0x0040   /* NORG */
#define KV4MX_DI_INDEX 0x0080       /* the encoder's index pulse */
#define KV4MX_DI_INP 0x0100         /* INP: the servo is in position */

/* kv4mx_get_error_status: the software limits as they stand, and what ended the last drive. */
#define KV4MX_ERR_SOFT_LIMIT_PLUS 0x0001
#define KV4MX_ERR_SOFT_LIMIT_MINUS 0x0002
/* The error bits are laid out differently from the input bits: LIMIT+ is 0x0004 here but 0x0002 in
   the input status, where 0x0004 means LIMIT-. A mask of one family must not be applied to the
   other's status. */
#define KV4MX_ERR_LIMIT_PLUS 0x0004
#define KV4MX_ERR_LIMIT_MINUS 0x0008
#define KV4MX_ERR_ALARM 0x0010
#define KV4MX_ERR_EMERGENCY 0x0020

/* kv4mx_motion_done: why the last drive finished. */
#define KV4MX_FINISH_SOFT_LIMIT_PLUS 0x0001
#define KV4MX_FINISH_SOFT_LIMIT_MINUS 0x0002
/* The same value is KV4MX_ERR_LIMIT_PLUS in the error status, so a finish status has to be read
   with the FINISH names. */
#define KV4MX_FINISH_STOP_COMMAND 0x0004
#define KV4MX_FINISH_FIXED_PULSE 0x0080 /* the pulses were all sent */
#define KV4MX_FINISH_LIMIT_PLUS 0x1000
#define KV4MX_FINISH_LIMIT_MINUS 0x2000
#define KV4MX_FINISH_ALARM 0x4000
/* This is the top bit of 16. In a signed 16-bit variable the status would turn negative and no
   longer compare equal to this constant, so keep it in a uint16_t. */
#define KV4MX_FINISH_EMERGENCY 0x8000

/* Card information; byte 0 is the module's slot number. */
typedef struct kv4mx_cardinfo {
    /* This is the number the other entries take as `module`. It need not equal the scan index the
       record was fetched with. */
    uint8_t slot;
    uint8_t card_id;
    uint8_t axes;
    /* Fills the record to 16 bytes (1 + 1 + 1 + 13). With byte members alone there is no padding,
       so the layout is the same for each compiler. */
    uint8_t reserved[13];
} kv4mx_cardinfo;

/* An axis's limits, in this order. */
typedef struct kv4mx_range {
    /* The jerk pair has its maximum first, while acceleration and speed have their minimum first.
       The fields all share one type, so a positional initializer with a pair swapped would still
       compile. */
    int32_t max_jerk;
    int32_t min_jerk;
    int32_t min_acc;
    int32_t max_acc;
    int32_t min_speed;
    int32_t max_speed;
} kv4mx_range;

KV4MX_API int16_t kv4mx_scan(int16_t* count, int16_t reserved);
/* Takes a position in the scan and not a slot: index 0 asks for the first module found, and
   info->slot then gives the number to use as `module`. */
KV4MX_API int16_t kv4mx_get_cardinfo(int32_t scan_index, kv4mx_cardinfo* info, int16_t reserved);
KV4MX_API int16_t kv4mx_open_all(void);
KV4MX_API int16_t kv4mx_close_all(void);
KV4MX_API int16_t kv4mx_reset(uint8_t module);
KV4MX_API int16_t kv4mx_get_range_settings(uint8_t module, uint16_t axis, kv4mx_range* range);

KV4MX_API int16_t kv4mx_set_pulse_mode(uint8_t module, uint16_t axis, uint16_t mode, uint16_t level,
                                       uint16_t direction);
KV4MX_API int16_t kv4mx_set_encoder_mode(uint8_t module, uint16_t axis, uint16_t mode,
                                         uint16_t reserved);
KV4MX_API int16_t kv4mx_set_limit_sensor(uint8_t module, uint16_t axis, uint16_t logic,
                                         uint16_t reserved);
/* Enable comes before logic, in this entry and in the alarm one. Both are uint16_t, so exchanging
   them goes unnoticed by the compiler. */
KV4MX_API int16_t kv4mx_set_inp(uint8_t module, uint16_t axis, uint16_t enable, uint16_t logic);
KV4MX_API int16_t kv4mx_set_alarm(uint8_t module, uint16_t axis, uint16_t enable, uint16_t logic);
KV4MX_API int16_t kv4mx_servo_on(uint8_t module, uint16_t axis, uint16_t on, uint16_t reserved);
KV4MX_API int16_t kv4mx_set_filter(uint8_t module, uint16_t axis, uint16_t enable, uint16_t signals,
                                   uint16_t delay);
/* The plus limit comes before the minus limit, and both are signed, so limits on either side of
   zero can be given. */
KV4MX_API int16_t kv4mx_set_softlimit(uint8_t module, uint16_t axis, uint16_t enable,
                                      uint16_t source, int32_t plus, int32_t minus);
KV4MX_API int16_t kv4mx_set_home_cfg(uint8_t module, uint16_t axis, uint16_t home_logic,
                                     uint16_t near_home_logic, uint16_t index_logic,
                                     uint16_t home_mode, uint16_t reserved);
/* The speeds are in another order than in the move entries: here drive_speed follows accel and
   decel, there it comes right after start_speed. The parameters share one type, so an argument
   list copied from a move compiles with its values misplaced. */
KV4MX_API int16_t kv4mx_home_start(uint8_t module, uint16_t axis, uint32_t start_speed,
                                   uint32_t accel, uint32_t decel, uint32_t drive_speed,
                                   uint32_t home_speed, uint32_t reserved);
/* The speeds are unsigned, so the way to run is given by a separate argument and not by a negative
   speed. */
KV4MX_API int16_t kv4mx_velocity_move(uint8_t module, uint16_t axis, uint32_t start_speed,
                                      uint32_t drive_speed, uint32_t accel, uint16_t direction);
/* There is no start speed and no acceleration to pass, and no direction either; `pulses` is the
   signed argument. */
KV4MX_API int16_t kv4mx_const_move(uint8_t module, uint16_t axis, uint32_t drive_speed,
                                   int32_t pulses);
KV4MX_API int16_t kv4mx_t_move(uint8_t module, uint16_t axis, uint32_t start_speed,
                               uint32_t drive_speed, uint32_t accel, uint32_t decel, int32_t pulses,
                               int16_t offset);
/* Has the same parameter types as the trapezoidal move above, but jerk and decel_rate stand where
   that one takes accel and decel. Changing a call from one to the other needs new values, not just
   a new name. */
KV4MX_API int16_t kv4mx_s_move(uint8_t module, uint16_t axis, uint32_t start_speed,
                               uint32_t drive_speed, uint32_t jerk, uint32_t decel_rate,
                               int32_t pulses, int16_t offset);
KV4MX_API int16_t kv4mx_t_change_v(uint8_t module, uint16_t axis, uint32_t drive_speed,
                                   uint32_t reserved1, uint32_t reserved2);
KV4MX_API int16_t kv4mx_change_p(uint8_t module, uint16_t axis, int32_t pulses);
KV4MX_API int16_t kv4mx_stop_move(uint8_t module, uint16_t axis, uint16_t stop_code);
KV4MX_API int16_t kv4mx_set_mpg(uint8_t module, uint16_t axis, uint16_t mode, uint32_t ratio,
                                uint32_t drive_speed, uint32_t max_freq);

KV4MX_API int16_t kv4mx_t_line2_move(uint8_t module, uint16_t axis1, uint16_t axis2,
                                     uint32_t start_speed, uint32_t drive_speed, uint32_t accel,
                                     uint32_t decel, int32_t finish1, int32_t finish2,
                                     uint32_t reserved1, uint32_t reserved2);
KV4MX_API int16_t kv4mx_s_line2_move(uint8_t module, uint16_t axis1, uint16_t axis2,
                                     uint32_t start_speed, uint32_t drive_speed, uint32_t jerk,
                                     uint32_t decel_rate, int32_t finish1, int32_t finish2,
                                     uint32_t reserved1, uint32_t reserved2);
/* Compared with the two-axis entries, axis3 is inserted before the speeds and finish3 after
   finish2, so the arguments behind them shift by one place. The finish values follow the order of
   the axes. */
KV4MX_API int16_t kv4mx_t_line3_move(uint8_t module, uint16_t axis1, uint16_t axis2, uint16_t axis3,
                                     uint32_t start_speed, uint32_t drive_speed, uint32_t accel,
                                     uint32_t decel, int32_t finish1, int32_t finish2,
                                     int32_t finish3, uint32_t reserved1, uint32_t reserved2);
KV4MX_API int16_t kv4mx_s_line3_move(uint8_t module, uint16_t axis1, uint16_t axis2, uint16_t axis3,
                                     uint32_t start_speed, uint32_t drive_speed, uint32_t jerk,
                                     uint32_t decel_rate, int32_t finish1, int32_t finish2,
                                     int32_t finish3, uint32_t reserved1, uint32_t reserved2);
/* direction: 50 clockwise, 51 counter-clockwise; centre and finish relative to the start. */
KV4MX_API int16_t kv4mx_t_arc2_move(uint8_t module, uint16_t axis1, uint16_t axis2,
                                    uint32_t start_speed, uint32_t drive_speed, uint32_t accel,
                                    uint16_t direction, int32_t center1, int32_t center2,
                                    int32_t finish1, int32_t finish2, uint32_t reserved1,
                                    uint32_t reserved2);

KV4MX_API int16_t kv4mx_set_cmdcounter(uint8_t module, uint16_t axis, int32_t value);
KV4MX_API int16_t kv4mx_set_enccounter(uint8_t module, uint16_t axis, int32_t value);
/* The value comes back through the pointer and the return value is just the result code, so check
   that before using the value. It is 32 bits wide, whereas the simulator reports its machine
   position in 64. */
KV4MX_API int16_t kv4mx_get_cmdcounter(uint8_t module, uint16_t axis, int32_t* value);
KV4MX_API int16_t kv4mx_get_enccounter(uint8_t module, uint16_t axis, int32_t* value);
KV4MX_API int16_t kv4mx_get_speed(uint8_t module, uint16_t axis, int32_t* speed);
KV4MX_API int16_t kv4mx_get_acc(uint8_t module, uint16_t axis, int32_t* acc);
/* Two answers besides the result code: `done` says whether the drive is over, and finish_status
   holds KV4MX_FINISH_ bits saying why. A return of 0 means that the query worked, not that the
   drive ended well. */
KV4MX_API int16_t kv4mx_motion_done(uint8_t module, uint16_t axis, uint8_t* done,
                                    uint16_t* finish_status);
KV4MX_API int16_t kv4mx_get_di_status(uint8_t module, uint16_t axis, uint16_t* status);
KV4MX_API int16_t kv4mx_get_error_status(uint8_t module, uint16_t axis, uint16_t* status);
KV4MX_API int16_t kv4mx_set_int_factor(uint8_t module, uint16_t axis, uint16_t factor);
/* The state is a single byte here, unlike the 16-bit status words above, so the pointer must be to
   a uint8_t. */
KV4MX_API int16_t kv4mx_get_out1_status(uint8_t module, uint16_t axis, uint8_t* state);

#ifdef __cplusplus
}
#endif

#endif /* KV4MX_H */

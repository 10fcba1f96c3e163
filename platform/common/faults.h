/* Injected failures and call counts, shared by every half of the layer. */
#ifndef LAYER_FAULTS_H
#define LAYER_FAULTS_H

#include <layer_test.h>

/* Counts one call of `call`; true when the call must fail now. */
bool layer_fault(LayerCall call);

/* Counts one call of `call` that can never be made to fail, for tests that
   check whether the viewer made it. */
void layer_count_call(LayerCall call);

/* True when an injected failure of `call` is waiting; takes it. Does not
   count a call: for a second fault of one function. */
bool layer_fault_take(LayerCall call);

void layer_faults_reset();

#endif

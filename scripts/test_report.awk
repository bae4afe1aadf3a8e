# Reads the output of `ctest -V` and writes what a person watching the tests needs: one line
# per finished test, the whole output of a test that failed, the reason a skipped test gives,
# and the summary. ctest on its own holds a test's output back until the test ends; tests
# whose names match the extended regular expression in `streamed` show theirs as it comes
# (less GoogleTest's banners and its lines for each test begun and passed), so a long test's
# progress is seen while it runs.
#
# ctest -V prefixes each line a test prints with the test's number and a colon; a test's
# result line reads "  3/279 Test  #12: name ....   Passed    0.22 sec".

function short_name(name) {
    sub(/\..*/, "", name)
    return name
}

function skip_reason(text,    lines, n, i, reason, in_reason) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^\[  SKIPPED \]/)
            break
        if (in_reason && lines[i] != "")
            reason = reason (reason == "" ? "" : " ") lines[i]
        if (lines[i] ~ /: Skipped$/)
            in_reason = 1
    }
    return reason == "" ? "(no reason given)" : reason
}

summary { print; fflush(); next }

# ctest's own chatter in verbose mode.
/^UpdateCTestConfiguration|^Constructing a list of tests|^Done constructing a list|^Updating test list for fixtures|^Added [0-9]+ tests? to meet fixture|^Checking test dependency graph|^test [0-9]+$|^$/ { next }

/^ *Start +[0-9]+: / {
    number = $2
    sub(/:$/, "", number)
    name[number] = $3
    live[number] = streamed != "" && $3 ~ streamed
    output[number] = ""
    if (live[number]) {
        print "    " short_name($3) ": started"
        fflush()
    }
    next
}

/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    print
    number = $0
    sub(/^.*Test +#/, "", number)
    sub(/:.*$/, "", number)
    if ($0 ~ /\*\*\*Skipped/)
        print "        skipped: " skip_reason(output[number])
    else if ($0 !~ / Passed / && !live[number] && output[number] != "")
        printf "%s", output[number]
    output[number] = ""
    fflush()
    next
}

/^[0-9]+: / {
    number = $0
    sub(/:.*$/, "", number)
    text = substr($0, length(number) + 3)
    if (text ~ /^(Test command|Working Directory|Environment variables|Test timeout computed to be):/ ||
        (text ~ /^ [A-Za-z_][A-Za-z_0-9]*=/ && output[number] == ""))
        next
    output[number] = output[number] text "\n"
    if (live[number] && text !~ /^(Running main\(\) from |Note: Google Test filter = |\[==========\]|\[----------\]|\[ RUN      \]|\[       OK \]|\[  PASSED  \]|$)/) {
        print "    " short_name(name[number]) ": " text
        fflush()
    }
    next
}

# The list of passed tests that verbose mode adds.
/^The following tests passed:/ { passed_list = 1; next }
passed_list && /^\t/ { next }
{ passed_list = 0 }

# From the pass rate on, ctest's summary is shown as it stands.
/tests passed, / { summary = 1; print "" }

{ print; fflush() }

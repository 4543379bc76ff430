# bash completion for morvel-lcd: its commands, options and their values; --board offers
# the rows and paths morvel-lcd list prints.
_morvel_lcd() {
    local cur prev words cword
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    case $prev in
    -b | --board)
        local boards
        boards=$("${COMP_WORDS[0]}" list 2>/dev/null | while read -r row _ _ _ path; do printf '%s %s ' "$row" "$path"; done)
        mapfile -t COMPREPLY < <(compgen -W "$boards" -- "$cur")
        return
        ;;
    -s | --size)
        mapfile -t COMPREPLY < <(compgen -W "16x2 20x2 24x2 40x2 16x4 20x4" -- "$cur")
        return
        ;;
    -w | --wait | --delay | --delay-mult | --scroll-delay | --refresh)
        return
        ;;
    esac

    local i command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        -b | --board | -s | --size | -w | --wait | --delay | --delay-mult | --scroll-delay | --refresh) ((i++)) ;;
        --) break ;;
        -*) ;;
        *)
            command=${COMP_WORDS[i]}
            break
            ;;
        esac
    done

    if [[ $cur == -* ]]; then
        local options="--board --size --no-init --wait --delay-mult --help --version"
        [[ $command == charmap || -z $command ]] && options+=" --delay"
        [[ $command == feed || -z $command ]] && options+=" --scroll --scroll-delay --refresh --no-board-wait"
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "show feed clock list charmap init greet bye" -- "$cur")
    elif [[ $command == show ]]; then
        mapfile -t COMPREPLY < <(compgen -W "-" -- "$cur")
    fi
}
complete -F _morvel_lcd morvel-lcd

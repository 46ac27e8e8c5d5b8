while [ $# -gt 0 ]; do
    case "$1" in
    docker) TARGET=docker; shift ;;
    --yes) ASSUME_YES=1; shift ;;
    --port) need_value "$1" $# $LINENO; OPT_PORT="$2"; shift 2 ;;
    --grpc-port) need_value "$1" $# $LINENO; OPT_GRPC_PORT="$2"; shift 2 ;;
    --runners) need_value "$1" $# $LINENO; OPT_RUNNERS="$2"; shift 2 ;;
    --with-demo) OPT_DEMO=on; shift ;;
    --no-demo) OPT_DEMO=off; shift ;;
    --tower) need_value "$1" $# $LINENO; OPT_TOWER="$2"; shift 2 ;;
    --tower-port) need_value "$1" $# $LINENO; OPT_TOWER_PORT="$2"; shift 2 ;;
    --updater) need_value "$1" $# $LINENO; OPT_UPDATER="$2"; shift 2 ;;
    --admin-email) need_value "$1" $# $LINENO; OPT_ADMIN_EMAIL="$2"; shift 2 ;;
    --version) need_value "$1" $# $LINENO; OPT_VERSION="$2"; shift 2 ;;
    --image) need_value "$1" $# $LINENO; OPT_IMAGE="$2"; shift 2 ;;
    *)
        fail $LINENO "Bilinmeyen seçenek: $1" "Unknown option: $1" \
            "Seçenekleri betiğin başındaki açıklamada bulabilirsiniz." \
            "The options are listed at the top of the script."
        ;;
    esac
done

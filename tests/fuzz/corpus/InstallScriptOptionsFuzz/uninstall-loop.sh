while [ $# -gt 0 ]; do
    case "$1" in
    docker) TARGET=docker; shift ;;
    --yes) ASSUME_YES=1; shift ;;
    --purge) PURGE=1; shift ;;
    *)
        fail $LINENO "Bilinmeyen seçenek: $1" "Unknown option: $1" \
            "Seçenekler: docker, --yes, --purge." "The options are: docker, --yes, --purge."
        ;;
    esac
done
